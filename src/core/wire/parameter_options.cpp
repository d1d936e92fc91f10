/*
 * Turns command-line option texts into module codes, codes back into physical values, and merges a
 * user's choices into a module's state. The readers return nothing on bad text and put the reason
 * into the caller's refusal string. Length is the exception among the values: its reader yields
 * bytes, and chosenLengthCode, knowing the transfer type, turns them into a code. withChoice
 * checks the type and length pair, applies the choices to a copy through putChoice, then demands
 * that each resulting code has a meaning.
 */
#include "wire/parameter_options.h"

#include "wire/parameter_tables.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

constexpr auto& frequenciesKHz = parameterTables::carrierFrequenciesKHz;
constexpr auto& frameLengths = parameterTables::frameLengths;
constexpr int largestByteLength = 32;

std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    // toInt clears ok for empty text, stray characters and values beyond int, so none of these can
    // pass as 0.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? std::optional<int>(value) : std::nullopt;
}

template <typename T>
std::optional<T> refuse(QString* refusal, const QString& text)
{
    // Callers that need only the outcome may pass a null refusal.
    if (refusal)
        *refusal = text;
    return std::nullopt;
}

} // namespace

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
    // Unreadable text becomes 0, which is no rate in the table, so it ends in the same refusal as
    // an unsupported rate.
    const int code = serialBaudCodeOfRate(wholeNumber(text).value_or(0));
    if (code != 0)
        return quint8(code);
    return refuse<quint8>(refusal, QStringLiteral("--serial-baud must be 1200, 2400, 4800 or 9600, not \"%1\"").arg(text));
}

std::optional<quint8> frequencyCodeOf(const QString& text, QString* refusal)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    // Codes are tried before frequencies; the two cannot collide, as the lowest frequency, 65.8,
    // lies far above 6. A fraction such as 2.5 falls through to the table.
    if (ok && value >= 1 && value <= 6 && value == std::floor(value))
        return quint8(value);
    for (int code = 1; ok && code <= 6; ++code) {
        // The tolerance spares an exact comparison of floating-point values: 113.24 is 0.04 from
        // 113.2 and matches, 113.3 is 0.1 away and does not.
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
    // Only the outer bounds are tested, since the type is not known here: 33 passes and is turned
    // down later by chosenLengthCode, having no code under either type.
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
    // Under type 1 the code is the byte count itself; under type 2 it is the position in the frame
    // lengths counted from 1, so 64 bytes gives 2.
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
    // The last length is taken off before the join so that it can follow "or" instead of a comma.
    const QString last = lengths.takeLast();
    return lengths.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last;
}

bool ParameterChoice::any() const
{
    // A chosen 0 counts as given, since presence is tested and not the value.
    return std::any_of(values.begin(), values.end(), [](const std::optional<int>& value) { return value.has_value(); });
}

bool ParameterChoice::all() const
{
    return std::all_of(values.begin(), values.end(), [](const std::optional<int>& value) { return value.has_value(); });
}

std::optional<quint8> chosenLengthCode(const ModuleState& current, std::optional<int> typeCode,
                                       std::optional<int> lengthBytes, QString* refusal)
{
    const int type = typeCode.value_or(current[ModuleParameter::Type]);
    if (type != 1 && type != 2)
        return refuse<quint8>(refusal, QStringLiteral("the module's transfer type (code %1) is unknown; give --type and --length")
                                           .arg(type, 2, 16, QLatin1Char('0')));
    // A length that was not given is decoded under the module's present type and then encoded
    // under the new one: 32 bytes held as byte code 32 becomes frame code 1, while 8 bytes has no
    // frame code and is refused.
    const int bytes = lengthBytes.value_or(
        lengthBytesOfCode(quint8(current[ModuleParameter::Type]), quint8(current[ModuleParameter::Length])));
    const int code = lengthCodeOf(quint8(type), bytes);
    if (code != 0)
        return quint8(code);
    const QString typeName = type == 1 ? QStringLiteral("byte") : QStringLiteral("frame");
    const QString what = lengthBytes ? QStringLiteral("--length %1 does not exist under --type %2 (%3)")
                                     : QStringLiteral("the module's length of %1 bytes does not exist under --type %2 "
                                                      "(%3); give --length");
    return refuse<quint8>(refusal, what.arg(bytes).arg(typeName, lengthsAllowed(quint8(type))));
}

bool putChoice(ModuleState& state, const ParameterChoice& choice, QString* refusal)
{
    const std::optional<int>& type = choice[ModuleParameter::Type];
    const std::optional<int>& length = choice[ModuleParameter::Length];
    if (type || length) {
        // Resolved before either field changes, because the old type is needed to decode the old
        // length; a refusal therefore leaves the state untouched.
        const std::optional<quint8> lengthCode = chosenLengthCode(state, type, length, refusal);
        if (!lengthCode)
            return false;
        state[ModuleParameter::Type] = quint16(type.value_or(state[ModuleParameter::Type]));
        state[ModuleParameter::Length] = *lengthCode;
    }
    // The length's value is bytes, taken above; every other value is the code.
    for (const ModuleParameterRow& row : moduleParameterRows) {
        const std::optional<int>& value = choice[row.parameter];
        if (value && row.parameter != ModuleParameter::Type && row.parameter != ModuleParameter::Length)
            state[row.parameter] = quint16(*value);
    }
    return true;
}

std::optional<ModuleState> withChoice(const ModuleState& current, const ParameterChoice& choice, QString* refusal)
{
    // The module's own type and length are written again too: they must exist.
    if (!chosenLengthCode(current, choice[ModuleParameter::Type], choice[ModuleParameter::Length], refusal))
        return std::nullopt;
    ModuleState next = current;
    if (!putChoice(next, choice, refusal))
        return std::nullopt;
    // A code kept from the module is written again only when it is one of the
    // tables' (a reply changed on the line must not travel into the module).
    for (const ModuleParameterRow& row : moduleParameterRows) {
        // reportValue is null for a code outside its table, so a kept line baud code 9 is refused
        // here with its option named; the address is never null.
        if (row.reportValue(next).isNull())
            return refuse<ModuleState>(refusal, QStringLiteral("the module's %1 (code %2) is unknown; give --%3")
                                                    .arg(QLatin1String(row.name))
                                                    .arg(next[row.parameter], 2, 16, QLatin1Char('0'))
                                                    .arg(QLatin1String(row.option)));
    }
    // Set even when the current state was unconfigured, as the result is a full set of parameters.
    next.configured = true;
    return next;
}

QString parameterOptionList()
{
    QStringList options;
    // The names come from the table, so the list follows its order: --type, --length and so on.
    for (const ModuleParameterRow& row : moduleParameterRows)
        options << QStringLiteral("--") + QLatin1String(row.option);
    return options.join(QStringLiteral(", "));
}
