/*
 * Turns the texts of a module configuration file into protocol parameters, or into a message that
 * says which entry is wrong. ModuleFileTexts is the common form: it is filled from a file or from
 * a module's reply, listed as entries, or checked and encoded by parametersOfModuleFile.
 * readModuleFileParameters runs the whole path from file check to result and puts the file's path
 * before a message. The transfer type has no entry of its own; it follows from which of the two
 * lengths is not "0".
 */
#include "config_files/module_file.h"

#include "codec/code_tables.h"
#include "codec/hex_text.h"
#include "config_files/config_keys.h"
#include "protocol/parameter_options.h"
#include "protocol/reply_fields.h"

#include <QFileInfo>
#include <tuple>

using namespace configKeys;

namespace {

const QString unselected = QStringLiteral("0");
// The module knows one frame length that the window's list does not offer.
const QString largestFrameLengthText = QStringLiteral("1024个字节");

QString keyName(const QString& section, const QString& key)
{
    return QStringLiteral("[%1] %2").arg(section, key);
}

ModuleFileReading problem(const QString& section, const QString& key, const QString& value, const QString& expected)
{
    // A value equal to missingValue counts as an absent key, even if the file holds that very
    // text.
    if (value == missingValue)
        return {std::nullopt, QStringLiteral("the key %1 is missing").arg(keyName(section, key))};
    // One arg() call fills all three places in a single pass, so a "%3" inside a value from the
    // file stays plain text.
    return {std::nullopt,
            QStringLiteral("%1 = \"%2\" is not %3").arg(keyName(section, key), value, expected)};
}

// The code of an encoded text within first..last, else nothing.
std::optional<quint8> codeWithin(const EncodedCode& encoded, int first, int last)
{
    if (encoded.kind != EncodedCode::Kind::Code)
        return std::nullopt;
    // The range is checked on the int, before narrowing: 257 cast to quint8 first would become 1
    // and pass.
    const int code = int(hexNumber(encoded.code));
    return code >= first && code <= last ? std::optional<quint8>(quint8(code)) : std::nullopt;
}

std::optional<quint8> frameLengthCode(const QString& text)
{
    // Answered before the range check below, so the code of this length need not lie in 1..9.
    if (text == largestFrameLengthText)
        return quint8(lengthCodeOf(2, 1024));
    return codeWithin(encodeFrameLength(text), 1, 9);
}

std::optional<quint16> plainAddress(const QString& text)
{
    bool digitsOnly = !text.isEmpty();
    for (const QChar c : text)
        digitsOnly = digitsOnly && c >= u'0' && c <= u'9';
    // At most five digits keep toInt() clear of overflow, and 0 stands for refused text. "00001"
    // gives 1, "65536" converts but fails the range, and "+5" is refused by the digit test
    // although toInt() would take it.
    const int value = digitsOnly && text.size() <= 5 ? text.toInt() : 0;
    return value >= 1 && value <= 65535 ? std::optional<quint16>(quint16(value)) : std::nullopt;
}

} // namespace

bool ModuleFileTexts::operator==(const ModuleFileTexts& o) const
{
    // A new field must join both lists, or files that differ only there compare equal.
    return std::tie(byteLength, frameLength, lineBaud, portBaud, frequency, address)
        == std::tie(o.byteLength, o.frameLength, o.lineBaud, o.portBaud, o.frequency, o.address);
}

QList<ProfileEntry> moduleFileEntries(const ModuleFileTexts& t)
{
    return {{typeSection, byteLengthKey, t.byteLength},   {typeSection, frameLengthKey, t.frameLength},
            {moduleSection, QString(), QString()},        {moduleSection, lineBaudKey, t.lineBaud},
            {moduleSection, portBaudKey, t.portBaud},     {moduleSection, frequencyKey, t.frequency},
            {moduleSection, addressKey, t.address}};
}

ModuleFileTexts readModuleFileTexts(const QString& path)
{
    auto read = [&path](const QString& section, const QString& key) { return readProfileString(section, key, path); };
    // The values fill the struct by position and are all strings, so their order must follow its
    // fields.
    return {read(typeSection, byteLengthKey),  read(typeSection, frameLengthKey), read(moduleSection, lineBaudKey),
            read(moduleSection, portBaudKey), read(moduleSection, frequencyKey), read(moduleSection, addressKey)};
}

std::optional<ModuleFileTexts> moduleFileTextsOfReply(const QString& replyHex)
{
    const QString type = replyFieldText(replyHex, ReplyField::Type);
    const QString length = replyFieldText(replyHex, ReplyField::Length);
    ModuleFileTexts texts;
    // The length goes into the field of its type and "0" into the other, which is how
    // parametersOfModuleFile later recognises the type.
    if (type == QStringLiteral("定长"))
        texts = {length, unselected, {}, {}, {}, {}};
    else if (type == QStringLiteral("定帧"))
        texts = {unselected, length, {}, {}, {}, {}};
    else
        return std::nullopt;
    texts.lineBaud = replyFieldText(replyHex, ReplyField::LineBaud);
    texts.portBaud = replyFieldText(replyHex, ReplyField::SerialBaud);
    texts.frequency = replyFieldText(replyHex, ReplyField::Frequency);
    texts.address = replyFieldText(replyHex, ReplyField::Address);
    return texts;
}

ModuleFileReading parametersOfModuleFile(const ModuleFileTexts& t)
{
    ModuleState p;
    // The frame length is tested first: when both lengths differ from "0" it wins and the byte
    // length is not examined. A missing frame length is not "0" either, so it is reported even
    // beside a valid byte length.
    if (t.frameLength != unselected) {
        const std::optional<quint8> code = frameLengthCode(t.frameLength);
        if (!code)
            return problem(typeSection, frameLengthKey, t.frameLength, QStringLiteral("a frame length (32个字节 to 512个字节, 1024个字节) or 0"));
        p.typeCode = 2;
        p.lengthCode = *code;
    } else if (t.byteLength != unselected) {
        const std::optional<quint8> code = codeWithin(encodeByteLength(t.byteLength), 1, 32);
        if (!code)
            return problem(typeSection, byteLengthKey, t.byteLength, QStringLiteral("a byte length (1个字节 to 32个字节) or 0"));
        p.typeCode = 1;
        p.lengthCode = *code;
    } else {
        return {std::nullopt, QStringLiteral("neither transfer type is selected: %1 and %2 are both 0")
                                  .arg(keyName(typeSection, byteLengthKey), keyName(typeSection, frameLengthKey))};
    }

    // The ending is compared with case and before encoding, so "600bps" and "600 Bps" are refused
    // here.
    const std::optional<quint8> lineBaud =
        t.lineBaud.endsWith(QLatin1String("00Bps")) ? codeWithin(encodeLineBaud(t.lineBaud), 1, 6) : std::nullopt;
    if (!lineBaud)
        return problem(moduleSection, lineBaudKey, t.lineBaud, QStringLiteral("a line baud rate (100Bps to 600Bps)"));
    const std::optional<quint8> portBaud = codeWithin(encodePortBaud(t.portBaud), 1, 4);
    if (!portBaud)
        return problem(moduleSection, portBaudKey, t.portBaud, QStringLiteral("a serial baud rate (1200Bps, 2400Bps, 4800Bps, 9600Bps)"));
    const std::optional<quint8> frequency = codeWithin(encodeFrequency(t.frequency), 1, 6);
    if (!frequency)
        return problem(moduleSection, frequencyKey, t.frequency,
                       QStringLiteral("a frequency (202.9KHz, 170.0KHz, 140.2KHz, 113.2KHz, 88.5kHz, 65.8kHz)"));
    const std::optional<quint16> address = plainAddress(t.address);
    if (!address)
        return problem(moduleSection, addressKey, t.address, QStringLiteral("an address from 1 to 65535"));

    // Reached only when every text has its code; an earlier return drops the partly filled state,
    // so a caller gets all parameters or none.
    p.lineBaudCode = *lineBaud;
    p.serialBaudCode = *portBaud;
    p.frequencyCode = *frequency;
    p.address = *address;
    return {p, QString()};
}

ModuleFileReading readModuleFileParameters(const QString& path)
{
    const QFileInfo info(path);
    // Hides the function problem() in this scope, where the name means this message.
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
    const ModuleFileTexts nothing{missingValue, missingValue, missingValue, missingValue, missingValue, missingValue};
    // With all six keys missing the file as a whole is named as the problem; a single key present
    // is enough to go on to messages about single keys.
    if (texts == nothing)
        return {std::nullopt, path + QStringLiteral(": not a module configuration file (no entries of [传输类型] or "
                                                     "[载波模块配置文件])")};
    ModuleFileReading reading = parametersOfModuleFile(texts);
    if (!reading.parameters)
        reading.problem = path + QStringLiteral(": ") + reading.problem;
    return reading;
}
