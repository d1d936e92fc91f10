#pragma once

#include "ini/profile_store.h"
#include "wire/module_state.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <optional>

// A module configuration file: two sections, each value the text the editor
// shows ("300Bps", "113.2KHz", "8个字节", ...), never a code. The transfer
// type and its length are kept together in a section of their own, "0" in a
// type's entry meaning that type is not selected; every other parameter has
// its key in the module's section (ModuleParameterRow::fileKey).
struct ModuleFileTexts {
    QString byteLength;  // "传输类型" / "定字节长度"
    QString frameLength; // "传输类型" / "定帧长度"
    // The module section's texts in the order of the parameter table, one
    // for each parameter with a key there.
    QStringList moduleTexts;

    // The text of a parameter with a key in the module section.
    QString& operator[](ModuleParameter parameter);
    const QString& operator[](ModuleParameter parameter) const;

    bool operator==(const ModuleFileTexts& other) const;
};

// The parameters with a key in the module section, in the order of the table.
QList<ModuleParameter> moduleSectionParameters();

// The entries of a module file, in the order they are written (the empty
// entry that makes sure of the module section included): every writer of
// module files, the window and carrier-cli, writes these.
QList<ProfileEntry> moduleFileEntries(const ModuleFileTexts& texts);

// The editor's values as a module file keeps them: which of the two lengths
// is selected, and the texts the editor shows, both lengths' included.
struct ModuleFileValues {
    bool byteLengthSelected = false;  // "定字节长度"
    bool frameLengthSelected = false; // "定帧长度"
    ModuleFileTexts shown;
};

// The file's texts of the editor's values: the length not selected is "0".
ModuleFileTexts moduleFileTextsOf(const ModuleFileValues& values);

// What a new module file starts with: its sections, the module's first, "*"
// for both lengths and "1" for the other values.
QList<ProfileEntry> placeholderEntries();

// The editor's values, saved by "保存设置".
QList<ProfileEntry> editorEntries(const ModuleFileValues& values);

// A new module file in one write: the placeholders, then the editor's
// values, so that a crash never leaves the placeholders alone.
QList<ProfileEntry> newModuleFileEntries(const ModuleFileValues& values);

// The values of a file as "文件导入" reads them ("<NO>" where missing).
ModuleFileTexts readModuleFileTexts(const QString& path);

// What the editor holds after "参数导入" of a read reply, and so
// what "保存设置" then saves; nothing for a reply whose transfer type has no
// text (the import would leave the editor as it was).
std::optional<ModuleFileTexts> moduleFileTextsOfReply(const QByteArray& reply);

// The parameters a file stands for, read strictly: each value exactly a text
// the window's lists offer or the window shows for a code ("170.0KHz" and
// "170KHz"), one transfer type selected (the other "0"); nothing, with the
// problem named, for anything else. (The window's own import is lenient.)
struct ModuleFileReading {
    std::optional<ModuleState> parameters;
    QString problem;
};
ModuleFileReading parametersOfModuleFile(const ModuleFileTexts& texts);

// The parameters of the file at path; nothing, with the problem named after
// the path, for a file that is missing, unreadable, not a module file,
// holds a section or a key of its own twice (named with its line) or holds a
// text outside the tables.
ModuleFileReading readModuleFileParameters(const QString& path);
