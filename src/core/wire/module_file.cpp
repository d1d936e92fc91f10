/*
 * Turns the texts of a module configuration file into parameter codes and builds the entries from
 * which such a file is written. On the way in, readModuleFileParameters checks the file,
 * readModuleFileTexts collects its texts and parametersOfModuleFile turns them into codes or a
 * message naming the key. On the way out, texts from the editor become entries through
 * moduleFileEntries. The module texts are a plain list in the order of moduleSectionParameters,
 * which filling and lookup must both follow. A length of "0" means not selected, and missingValue
 * stands for a key that was not found.
 */
#include "wire/module_file.h"

#include "wire/parameter_tables.h"
#include "wire/hex_text.h"
#include "wire/list_texts.h"
#include "ini/config_keys.h"
#include "wire/module_frames.h"
#include "wire/parameter_options.h"
#include "wire/reply_fields.h"

#include "ini/profile_document.h"
#include "ini/profile_text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <tuple>

using namespace configKeys;

namespace {

const QString unselected = QStringLiteral("0");

QString keyName(const QString& section, const QString& key)
{
    return QStringLiteral("[%1] %2").arg(section, key);
}

ModuleFileReading problem(const QString& section, const QString& key, const QString& value, const QString& expected)
{
    // A missing key travels through the reading as an ordinary text, so it is told apart here to
    // keep that marker out of the message.
    if (value == missingValue)
        return {std::nullopt, QStringLiteral("the key %1 is missing").arg(keyName(section, key))};
    return {std::nullopt,
            QStringLiteral("%1 = \"%2\" is not %3").arg(keyName(section, key), value, expected)};
}

// The text the window shows for a code of a field, read from a reply.
QString shownText(ReplyField field, int code, quint8 typeCode)
{
    // A whole reply is built because the text of a length depends on the type byte of the same
    // frame. Only the byte at the field's offset is set, so this suits codes that fit in one byte.
    ModuleState state;
    state[ModuleParameter::Type] = typeCode;
    QByteArray frame = readReplyFrame(state);
    frame[placeOf(field).offset] = char(code);
    return replyFieldText(frame, field);
}

// The code 1..codes whose list text or shown text is exactly text: the
// texts a person picks in the window or the window writes, nothing else.
std::optional<quint16> codeOfText(const QString& text, const QStringList& listTexts, ReplyField field, int codes,
                                  quint8 typeCode = 2)
{
    for (int code = 1; code <= codes; ++code) {
        // One code can have two spellings: the list offers "170.0KHz" while the decoded text is
        // "170KHz", and both give 2. Codes beyond the end of the list are matched by their decoded
        // text alone.
        if ((code <= listTexts.size() && listTexts.at(code - 1) == text) || shownText(field, code, typeCode) == text)
            return quint16(code);
    }
    return std::nullopt;
}

bool isUtf8Text(const QByteArray& bytes)
{
    // The decoder finds errors only while decoding, so the text is produced and then dropped.
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    Q_UNUSED(text);
    return !utf8.hasError();
}

// A number of decimal digits alone from 1 to largest.
std::optional<quint16> plainNumber(const QString& text, uint largest)
{
    bool digitsOnly = !text.isEmpty();
    for (const QChar c : text)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    // The length check keeps long texts away from the conversion: with largest at 65535, "00001"
    // is taken and "000001" is not. 0 serves as the rejected value, since valid numbers start at
    // 1. The result is a quint16, so largest must not exceed 65535.
    const uint value = digitsOnly && text.size() <= QString::number(largest).size() ? text.toUInt() : 0;
    return value >= 1 && value <= largest ? std::optional<quint16>(quint16(value)) : std::nullopt;
}

// The code of a module section's text: one the window's list offers or
// shows, or for a parameter without a list a plain number.
std::optional<quint16> codeOfModuleText(const ModuleParameterRow& row, const QString& text)
{
    if (!row.listTexts)
        return plainNumber(text, row.largestHeldCode);
    const QStringList listTexts = row.listTexts();
    // Limits the search to as many codes as the list has texts.
    return codeOfText(text, listTexts, row.field, int(listTexts.size()));
}

QString fileKeyOf(const ModuleParameterRow& row)
{
    return QString::fromUtf8(row.fileKey);
}

// Where a parameter's text sits in ModuleFileTexts::moduleTexts.
qsizetype moduleTextIndex(ModuleParameter parameter)
{
    // A parameter whose row has no file key is not in this list and gives -1, so it must not be
    // used as an index.
    const qsizetype index = moduleSectionParameters().indexOf(parameter);
    Q_ASSERT(index >= 0);
    return index;
}

} // namespace

QString& ModuleFileTexts::operator[](ModuleParameter parameter)
{
    // Indexing does not grow the list, so moduleTexts must be filled before it is used this way.
    return moduleTexts[moduleTextIndex(parameter)];
}

const QString& ModuleFileTexts::operator[](ModuleParameter parameter) const
{
    return moduleTexts[moduleTextIndex(parameter)];
}

bool ModuleFileTexts::operator==(const ModuleFileTexts& o) const
{
    return std::tie(byteLength, frameLength, moduleTexts) == std::tie(o.byteLength, o.frameLength, o.moduleTexts);
}

QList<ModuleParameter> moduleSectionParameters()
{
    // The order of the rows fixes both the order of the keys in the entries and the index of each
    // text in moduleTexts.
    QList<ModuleParameter> parameters;
    for (const ModuleParameterRow& row : moduleParameterRows) {
        if (row.fileKey)
            parameters << row.parameter;
    }
    return parameters;
}

QList<ProfileEntry> moduleFileEntries(const ModuleFileTexts& t)
{
    QList<ProfileEntry> entries{{typeSection, byteLengthKey, t.byteLength},
                                {typeSection, frameLengthKey, t.frameLength},
                                {moduleSection, QString(), QString()}};
    for (const ModuleParameter parameter : moduleSectionParameters())
        entries.append({moduleSection, fileKeyOf(rowOf(parameter)), t[parameter]});
    return entries;
}

ModuleFileTexts moduleFileTextsOf(const ModuleFileValues& v)
{
    // Works on a copy: the shown texts keep both lengths, and only the result has "0" for the one
    // that is not selected.
    ModuleFileTexts texts = v.shown;
    if (!v.byteLengthSelected)
        texts.byteLength = unselected;
    if (!v.frameLengthSelected)
        texts.frameLength = unselected;
    return texts;
}

QList<ProfileEntry> placeholderEntries()
{
    const QString everyLength = QStringLiteral("*");
    const QString first = QStringLiteral("1");
    // The module's section first, as a new file has always had it.
    return QList<ProfileEntry>{{moduleSection, QString(), QString()}}
        + moduleFileEntries({everyLength, everyLength, QStringList(moduleSectionParameters().size(), first)});
}

QList<ProfileEntry> editorEntries(const ModuleFileValues& values)
{
    return moduleFileEntries(moduleFileTextsOf(values));
}

QList<ProfileEntry> newModuleFileEntries(const ModuleFileValues& values)
{
    // The same keys come twice, first with placeholders and then with the real texts, so the order
    // of this list must be kept.
    return placeholderEntries() + editorEntries(values);
}

namespace {

// The file as a module file is read; readable false when it cannot be.
ProfileDocument moduleFileDocument(const QString& path, bool* readable)
{
    QFile file(path);
    *readable = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
    const QByteArray bytes = *readable ? file.readAll() : QByteArray();
    // The bytes are first parsed as they are. The second parse happens only if neither section
    // name was found, so a file with just one of the two sections keeps its first reading.
    ProfileDocument document(bytes);
    // Module files are GBK (their section names make sure no GBK file is
    // also UTF-8); one saved by an editor as UTF-8 without a byte order mark
    // is read as what it is.
    if (!document.hasSection(typeSection) && !document.hasSection(moduleSection) && isUtf8Text(bytes))
        document = ProfileDocument(QByteArray("\xEF\xBB\xBF") + bytes);
    return document;
}

} // namespace

ModuleFileTexts readModuleFileTexts(const QString& path)
{
    bool readable = false;
    const ProfileDocument document = moduleFileDocument(path, &readable);
    // An absent key and an unreadable file both end as missingValue here; a caller that must tell
    // them apart has to check the file itself.
    auto read = [&](const QString& section, const QString& key) {
        const std::optional<QString> stored = readable ? document.storedValue(section, key) : std::nullopt;
        return stored ? profileValueAsRead(*stored) : missingValue;
    };
    ModuleFileTexts texts{read(typeSection, byteLengthKey), read(typeSection, frameLengthKey), {}};
    // Appends in the order that moduleTextIndex looks up, starting from an empty list.
    for (const ModuleParameter parameter : moduleSectionParameters())
        texts.moduleTexts << read(moduleSection, fileKeyOf(rowOf(parameter)));
    return texts;
}

std::optional<ModuleFileTexts> moduleFileTextsOfReply(const QByteArray& reply)
{
    // The type decides which length key receives the length, and the other gets "0", so exactly
    // one transfer type is selected. A type code without a text has no place in the file and gives
    // nothing.
    const QString type = replyFieldText(reply, ReplyField::Type);
    const QString length = replyFieldText(reply, ReplyField::Length);
    ModuleFileTexts texts;
    if (type == QStringLiteral("定长"))
        texts = {length, unselected, {}};
    else if (type == QStringLiteral("定帧"))
        texts = {unselected, length, {}};
    else
        return std::nullopt;
    for (const ModuleParameter parameter : moduleSectionParameters())
        texts.moduleTexts << replyFieldText(reply, fieldOf(parameter));
    return texts;
}

ModuleFileReading parametersOfModuleFile(const ModuleFileTexts& t)
{
    ModuleState p;
    // Missing keys are left out of this test so that they are reported as missing further down and
    // not as a second selection.
    if (t.frameLength != unselected && t.byteLength != unselected && t.frameLength != missingValue
        && t.byteLength != missingValue)
        return {std::nullopt, QStringLiteral("both transfer types are selected: one of %1 = \"%2\" and %3 = \"%4\" "
                                             "must be 0")
                                  .arg(keyName(typeSection, byteLengthKey), t.byteLength,
                                       keyName(typeSection, frameLengthKey), t.frameLength)};
    // A missing frame length is not "0" either, so it enters this branch and ends in the message
    // about the missing key, even when a byte length is given.
    if (t.frameLength != unselected) {
        // All codes of the table are tried, beyond those in the list, and the default type code 2
        // makes the comparison texts frame lengths.
        const std::optional<quint16> code =
            codeOfText(t.frameLength, frameLengthListTexts(), ReplyField::Length, int(parameterTables::frameLengths.size()));
        if (!code)
            return problem(typeSection, frameLengthKey, t.frameLength, QStringLiteral("a frame length (32个字节 to 512个字节, 1024个字节) or 0"));
        p[ModuleParameter::Type] = 2;
        p[ModuleParameter::Length] = *code;
    } else if (t.byteLength != unselected) {
        // Type code 1 makes the comparison texts byte counts, so "32个字节" is code 32 here, while as
        // a frame length it is code 1.
        const std::optional<quint16> code = codeOfText(t.byteLength, byteLengthListTexts(), ReplyField::Length, 32, 1);
        if (!code)
            return problem(typeSection, byteLengthKey, t.byteLength, QStringLiteral("a byte length (1个字节 to 32个字节) or 0"));
        p[ModuleParameter::Type] = 1;
        p[ModuleParameter::Length] = *code;
    } else {
        return {std::nullopt, QStringLiteral("neither transfer type is selected: %1 and %2 are both 0")
                                  .arg(keyName(typeSection, byteLengthKey), keyName(typeSection, frameLengthKey))};
    }

    for (const ModuleParameter parameter : moduleSectionParameters()) {
        const ModuleParameterRow& row = rowOf(parameter);
        // The first text without a code ends the reading, so no partly filled state is returned.
        const std::optional<quint16> code = codeOfModuleText(row, t[parameter]);
        if (!code)
            return problem(moduleSection, fileKeyOf(row), t[parameter], QString::fromUtf8(row.fileValuesTaken));
        p[parameter] = *code;
    }
    return {p, QString()};
}

ModuleFileReading readModuleFileParameters(const QString& path)
{
    // These checks come first because readModuleFileTexts would turn each of these cases into
    // missing keys and lose the cause.
    const QFileInfo info(path);
    QString problem;
    if (!info.exists())
        problem = QStringLiteral("no such file");
    else if (!info.isFile())
        problem = QStringLiteral("not a file");
    else if (!info.isReadable())
        problem = QStringLiteral("the file cannot be read");
    if (!problem.isEmpty())
        return {std::nullopt, path + QStringLiteral(": ") + problem};
    const ModuleFileTexts texts = readModuleFileTexts(path);
    const ModuleFileTexts nothing{missingValue, missingValue,
                                  QStringList(moduleSectionParameters().size(), missingValue)};
    // With every key missing, naming just the first one would hide that this is another kind of
    // file.
    if (texts == nothing)
        return {std::nullopt, path + QStringLiteral(": not a module configuration file (no entries of [传输类型] or "
                                                     "[载波模块配置文件])")};
    // The window reads the first of two values, as Windows does; a run that
    // writes modules takes no value that may not be the one meant.
    bool readable = false;
    // The texts hold one value per key and cannot show a repeat, so the document is built again to
    // ask for it.
    if (const std::optional<ProfileDocument::Repeat> repeat =
            moduleFileDocument(path, &readable).firstRepeat({typeSection, moduleSection})) {
        // An empty key in the result means that the section itself is repeated.
        const QString what = repeat->key.isEmpty()
                                 ? QStringLiteral("the section [%1]").arg(repeat->section)
                                 : QStringLiteral("the key %1").arg(keyName(repeat->section, repeat->key));
        return {std::nullopt, QStringLiteral("%1:%2: %3 is there a second time (first on line %4): which value is "
                                             "meant is not clear; leave one")
                                  .arg(path)
                                  .arg(repeat->line)
                                  .arg(what)
                                  .arg(repeat->firstLine)};
    }
    // parametersOfModuleFile knows only texts, so the path is put before its message here.
    ModuleFileReading reading = parametersOfModuleFile(texts);
    if (!reading.parameters)
        reading.problem = path + QStringLiteral(": ") + reading.problem;
    return reading;
}
