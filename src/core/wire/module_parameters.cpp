/*
 * Holds the table that ties each module parameter to its frame field, default code, display texts,
 * option reader and report value. Code elsewhere loops over the rows and calls their function
 * pointers. The table is built as a compile-time constant, checked for order, then copied into the
 * array that other files link to; lookups index that array by parameter, which is why the order
 * matters.
 */
#include "wire/module_parameters.h"

#include "wire/module_state.h"
#include "wire/code_tables.h"
#include "wire/list_texts.h"
#include "wire/parameter_options.h"

namespace {

// A number, or null where the code has no meaning.
QJsonValue known(double value)
{
    // The code lookups answer 0 for a code outside their tables, and that 0 becomes null here. The
    // address row bypasses this, because 0 is an address a module may hold and must be reported as
    // a number.
    return value != 0 ? QJsonValue(value) : QJsonValue();
}

// The option readers return quint8 or quint16 codes, while readOption has one signature for all
// rows; this converts the value to int and keeps an empty result empty, so a refusal passes
// through.
template <typename Code>
std::optional<int> widened(const std::optional<Code>& code)
{
    return code ? std::optional<int>(*code) : std::nullopt;
}

constexpr std::array<ModuleParameterRow, moduleParameterCount> rows{{
    {ModuleParameter::Type, ReplyField::Type, 0x02, "传输类型", "transfer type", "type",
     transferTypeShownText, "定帧", nullptr, nullptr, nullptr,
     "type", "byte|frame",
     "Transfer type: byte (fixed byte length) or frame (fixed frame length).",
     [](const QString& text, OptionUse, QString* refusal) { return widened(transferTypeCodeOf(text, refusal)); },
     "transfer_type",
     [](const ModuleState& s) {
         // Null for a code other than 1 or 2 does more than blank the report: withChoice takes a
         // null as a code that must not be written back.
         const quint16 type = s[ModuleParameter::Type];
         return type == 1 ? QJsonValue(QStringLiteral("byte")) : type == 2 ? QJsonValue(QStringLiteral("frame")) : QJsonValue();
     },
     "transfer_type", "type_code", "type_code", "type-code", 0, 255},
    {ModuleParameter::Length, ReplyField::Length, 0x01, "类型长度", "length", "length",
     lengthShownText, "32字节", nullptr, nullptr, nullptr,
     "length", "BYTES",
     "Length in bytes: 1 to 32 under type byte; 32, 64, ..., 256, 512 or 1024 under type frame.",
     [](const QString& text, OptionUse, QString* refusal) { return lengthBytesOf(text, refusal); },
     "length_bytes",
     [](const ModuleState& s) {
         // A length code has meaning only beside its type: code 1 is 1 byte under type 1, but the
         // first frame length, 32 bytes, under type 2.
         return known(lengthBytesOfCode(quint8(s[ModuleParameter::Type]), quint8(s[ModuleParameter::Length])));
     },
     "length", "length_code", "length_code", "length-code", 0, 255},
    {ModuleParameter::LineBaud, ReplyField::LineBaud, 0x03, "线上波特率", "line baud rate", "line",
     lineBaudShownText, "300BPS", "线上波特率", lineBaudListTexts, "a line baud rate (100Bps to 600Bps)",
     "line-baud", "RATE",
     "Carrier line baud rate: 100, 200, 300, 400, 500 or 600.",
     [](const QString& text, OptionUse, QString* refusal) { return widened(lineBaudCodeOf(text, refusal)); },
     "line_baud", [](const ModuleState& s) { return known(lineBaudRateOfCode(quint8(s[ModuleParameter::LineBaud]))); },
     "line_baud", "line_baud_code", "line_baud_code", "line-baud-code", 0, 255},
    {ModuleParameter::SerialBaud, ReplyField::SerialBaud, 0x01, "串口波特率", "serial baud rate", "serial",
     serialBaudShownText, "1200BPS", "串口波特率", serialBaudListTexts,
     "a serial baud rate (1200Bps, 2400Bps, 4800Bps, 9600Bps)",
     "serial-baud", "RATE",
     "The module's serial baud rate: 1200, 2400, 4800 or 9600.",
     [](const QString& text, OptionUse, QString* refusal) { return widened(serialBaudCodeOf(text, refusal)); },
     "serial_baud", [](const ModuleState& s) { return known(serialBaudRateOfCode(s[ModuleParameter::SerialBaud])); },
     "serial_baud", "serial_baud_code", "serial_baud_code", "serial-baud-code", 1, 4},
    {ModuleParameter::Frequency, ReplyField::Frequency, 0x04, "频　　点", "frequency", "frequency",
     frequencyShownText, "", "频　　　点", frequencyListTexts,
     "a frequency (202.9KHz, 170.0KHz, 140.2KHz, 113.2KHz, 88.5kHz, 65.8kHz)",
     "frequency", "KHZ",
     "Carrier frequency in kHz (202.9, 170, 140.2, 113.2, 88.5, 65.8) or its code 1 to 6.",
     [](const QString& text, OptionUse, QString* refusal) { return widened(frequencyCodeOf(text, refusal)); },
     "frequency_khz", [](const ModuleState& s) { return known(frequencyKHzOfCode(quint8(s[ModuleParameter::Frequency]))); },
     "frequency", "frequency_code", "frequency_code", "frequency-code", 0, 255},
    {ModuleParameter::Address, ReplyField::Address, 1, "模块地址", "address", "address",
     addressShownText, "", "模块地址", nullptr, "an address from 1 to 65535",
     "address", "N",
     "Module address, 1 to 65535 when written; a module may hold and report 0 to 65535.",
     [](const QString& text, OptionUse use, QString* refusal) {
         // Address 0 is refused for a value to be written but accepted for one a module already
         // holds.
         return widened(addressOf(text, use == OptionUse::Written ? 1 : 0, refusal));
     },
     "address", [](const ModuleState& s) { return QJsonValue(int(s[ModuleParameter::Address])); },
     "address", "address", "read_address", "address", 0, 65535},
#ifdef CARRIER_TRIAL_PARAMETER
#include "trial_parameter_row.h"
#endif
}};

// One row for each parameter, in the order of the list, each in its own field.
constexpr bool inListOrder(const std::array<ModuleParameterRow, moduleParameterCount>& table)
{
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Row i must carry the parameter whose enum value is i; swapping two rows, or naming
        // another parameter's field, turns the result false and stops the build at the assertion
        // below.
        if (table[i].parameter != ModuleParameter(i) || table[i].field != fieldOf(table[i].parameter))
            return false;
    }
    return true;
}
static_assert(inListOrder(rows), "the rows follow module_parameter_list.h, one for each parameter");

} // namespace

const std::array<ModuleParameterRow, moduleParameterCount> moduleParameterRows = rows;

const ModuleParameterRow& rowOf(ModuleParameter parameter)
{
    return moduleParameterRows[indexOf(parameter)];
}

ModuleParameterCodes defaultParameterCodes()
{
    ModuleParameterCodes codes{};
    // A default ModuleState takes its codes from here: type 2 with length 1 (a 32-byte frame),
    // line baud 3 (300), serial baud 1 (1200), frequency 4 and address 1.
    for (const ModuleParameterRow& row : moduleParameterRows)
        codes[indexOf(row.parameter)] = row.defaultCode;
    return codes;
}
