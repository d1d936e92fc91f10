#include "wire/parameter_options.h"

#include "wire/parameter_tables.h"

#include <QStringList>
#include <cmath>

namespace {

constexpr auto& frequenciesKHz = parameterTables::carrierFrequenciesKHz;
constexpr auto& frameLengths = parameterTables::frameLengths;
constexpr int largestByteLength = 32;

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

template <typename T>
std::optional<T> refuse(QString* refusal, const QString& text)
{
    if (refusal)
        *refusal = text;
    return std::nullopt;
}

} // namespace

const ParameterOptionHelp parameterOptionHelp[6] = {
    {"type", "byte|frame", "Transfer type: byte (fixed byte length) or frame (fixed frame length)."},
    {"length", "BYTES", "Length in bytes: 1 to 32 under type byte; 32, 64, ..., 256, 512 or 1024 under type frame."},
    {"line-baud", "RATE", "Carrier line baud rate: 100, 200, 300, 400, 500 or 600."},
    {"serial-baud", "RATE", "The module's serial baud rate: 1200, 2400, 4800 or 9600."},
    {"frequency", "KHZ", "Carrier frequency in kHz (202.9, 170, 140.2, 113.2, 88.5, 65.8) or its code 1 to 6."},
    {"address", "N", "Module address, 1 to 65535 when written; a module may hold and report 0 to 65535."},
};

std::optional<quint8> transferTypeCodeOf(const QString& text, QString* refusal)
{
    if (text == QLatin1String("byte"))
        return 1;
    if (text == QLatin1String("frame"))
        return 2;
    return refuse<quint8>(refusal, QStringLiteral("--type must be byte or frame, not \"%1\"").arg(text));
}

std::optional<quint8> lineBaudCodeOf(const QString& text, QString* refusal)
{
    const std::optional<int> rate = wholeNumber(text);
    if (rate && *rate >= 100 && *rate <= 600 && *rate % 100 == 0)
        return quint8(*rate / 100);
    return refuse<quint8>(refusal,
                          QStringLiteral("--line-baud must be 100, 200, 300, 400, 500 or 600, not \"%1\"").arg(text));
}

std::optional<quint8> serialBaudCodeOf(const QString& text, QString* refusal)
{
    const int code = serialBaudCodeOfRate(wholeNumber(text).value_or(0));
    if (code != 0)
        return quint8(code);
    return refuse<quint8>(refusal, QStringLiteral("--serial-baud must be 1200, 2400, 4800 or 9600, not \"%1\"").arg(text));
}

std::optional<quint8> frequencyCodeOf(const QString& text, QString* refusal)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (ok && value >= 1 && value <= 6 && value == std::floor(value))
        return quint8(value);
    for (int code = 1; ok && code <= 6; ++code) {
        if (std::abs(frequenciesKHz[code - 1] - value) < 0.05)
            return quint8(code);
    }
    return refuse<quint8>(
        refusal, QStringLiteral("--frequency must be 202.9, 170, 140.2, 113.2, 88.5 or 65.8 (kHz), or 1 to 6, not \"%1\"")
                     .arg(text));
}

std::optional<int> lengthBytesOf(const QString& text, QString* refusal)
{
    const std::optional<int> bytes = wholeNumber(text);
    if (bytes && *bytes >= 1 && *bytes <= 1024)
        return bytes;
    return refuse<int>(refusal, QStringLiteral("--length must be a number of bytes: 1 to 32 under --type byte; "
                                               "32, 64, ..., 256, 512 or 1024 under --type frame; not \"%1\"")
                                    .arg(text));
}

std::optional<quint16> addressOf(const QString& text, int minimum, QString* refusal)
{
    const std::optional<int> value = wholeNumber(text);
    if (value && *value >= minimum && *value <= 65535)
        return quint16(*value);
    return refuse<quint16>(refusal,
                           QStringLiteral("--address must be a whole number from %1 to 65535, not \"%2\"").arg(minimum).arg(text));
}

int lengthCodeOf(quint8 typeCode, int bytes)
{
    if (typeCode == 1)
        return bytes >= 1 && bytes <= largestByteLength ? bytes : 0;
    if (typeCode == 2) {
        for (int code = 1; code <= 10; ++code) {
            if (frameLengths[code - 1] == bytes)
                return code;
        }
    }
    return 0;
}

int lengthBytesOfCode(quint8 typeCode, quint8 lengthCode)
{
    if (typeCode == 1)
        return lengthCode >= 1 && lengthCode <= largestByteLength ? lengthCode : 0;
    if (typeCode == 2)
        return lengthCode >= 1 && lengthCode <= 10 ? frameLengths[lengthCode - 1] : 0;
    return 0;
}

double frequencyKHzOfCode(quint8 code)
{
    return code >= 1 && code <= 6 ? frequenciesKHz[code - 1] : 0;
}

int lineBaudRateOfCode(quint8 code)
{
    return code >= 1 && code <= 6 ? code * 100 : 0;
}

QString lengthsAllowed(quint8 typeCode)
{
    if (typeCode == 1)
        return QStringLiteral("1 to %1").arg(largestByteLength);
    QStringList lengths;
    for (const int bytes : frameLengths)
        lengths.append(QString::number(bytes));
    const QString last = lengths.takeLast();
    return lengths.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

bool ParameterChoice::any() const
{
    return typeCode || lengthBytes || lineBaudCode || serialBaudCode || frequencyCode || address;
}

bool ParameterChoice::all() const
{
    return typeCode && lengthBytes && lineBaudCode && serialBaudCode && frequencyCode && address;
}

std::optional<quint8> chosenLengthCode(const ModuleState& current, std::optional<quint8> typeCode,
                                       std::optional<int> lengthBytes, QString* refusal)
{
    const quint8 type = typeCode.value_or(current.typeCode);
    if (type != 1 && type != 2)
        return refuse<quint8>(refusal, QStringLiteral("the module's transfer type (code %1) is unknown; give --type and --length")
                                           .arg(type, 2, 16, QLatin1Char('0')));
    const int bytes = lengthBytes.value_or(lengthBytesOfCode(current.typeCode, current.lengthCode));
    const int code = lengthCodeOf(type, bytes);
    if (code != 0)
        return quint8(code);
    const QString typeName = type == 1 ? QStringLiteral("byte") : QStringLiteral("frame");
    const QString what = lengthBytes ? QStringLiteral("--length %1 does not exist under --type %2 (%3)")
                                     : QStringLiteral("the module's length of %1 bytes does not exist under --type %2 "
                                                      "(%3); give --length");
    return refuse<quint8>(refusal, what.arg(bytes).arg(typeName, lengthsAllowed(type)));
}

std::optional<ModuleState> withChoice(const ModuleState& current, const ParameterChoice& choice, QString* refusal)
{
    ModuleState next = current;
    next.typeCode = choice.typeCode.value_or(current.typeCode);
    const std::optional<quint8> lengthCode = chosenLengthCode(current, choice.typeCode, choice.lengthBytes, refusal);
    if (!lengthCode)
        return std::nullopt;
    next.lengthCode = *lengthCode;
    next.lineBaudCode = choice.lineBaudCode.value_or(current.lineBaudCode);
    next.serialBaudCode = choice.serialBaudCode.value_or(current.serialBaudCode);
    next.frequencyCode = choice.frequencyCode.value_or(current.frequencyCode);
    next.address = choice.address.value_or(current.address);
    // A code kept from the module is written again only when it is one of the
    // tables' (a reply changed on the line must not travel into the module).
    const struct {
        bool known;
        const char* option;
        const char* what;
        quint8 code;
    } kept[] = {
        {lineBaudRateOfCode(next.lineBaudCode) != 0, "--line-baud", "line baud rate", next.lineBaudCode},
        {serialBaudRateOfCode(next.serialBaudCode) != 0, "--serial-baud", "serial baud rate", next.serialBaudCode},
        {frequencyKHzOfCode(next.frequencyCode) != 0, "--frequency", "frequency", next.frequencyCode},
    };
    for (const auto& k : kept) {
        if (!k.known)
            return refuse<ModuleState>(refusal, QStringLiteral("the module's %1 (code %2) is unknown; give %3")
                                                    .arg(QLatin1String(k.what))
                                                    .arg(k.code, 2, 16, QLatin1Char('0'))
                                                    .arg(QLatin1String(k.option)));
    }
    next.configured = true;
    return next;
}
