/*
 * Builds the ordered section, key and text entries from which a module configuration file is
 * written; nothing here touches a file itself. A new file's list holds each key twice, the
 * placeholder first and the editor's text second, so the two halves must keep that order and the
 * same keys.
 */
#include "wire/module_file_entries.h"

#include "ini/config_keys.h"

using namespace configKeys;

QList<ProfileEntry> placeholderEntries()
{
    QList<ProfileEntry> entries{{moduleSection, QString(), QString()},
                                {typeSection, byteLengthKey, QStringLiteral("*")},
                                {typeSection, frameLengthKey, QStringLiteral("*")}};
    for (const QString& key : {lineBaudKey, portBaudKey, frequencyKey, addressKey})
        entries.append({moduleSection, key, QStringLiteral("1")});
    return entries;
}

QList<ProfileEntry> editorEntries(const ModuleFileValues& values)
{
    const QString unselected = QStringLiteral("0");
    // Each flag is applied on its own: with neither set, both lengths become "0".
    return {{typeSection, byteLengthKey, values.byteLengthSelected ? values.byteLength : unselected},
            {typeSection, frameLengthKey, values.frameLengthSelected ? values.frameLength : unselected},
            {moduleSection, QString(), QString()},
            {moduleSection, lineBaudKey, values.lineBaud},
            {moduleSection, portBaudKey, values.portBaud},
            {moduleSection, frequencyKey, values.frequency},
            {moduleSection, addressKey, values.address}};
}

QList<ProfileEntry> newModuleFileEntries(const ModuleFileValues& values)
{
    return placeholderEntries() + editorEntries(values);
}
