#pragma once

#include "wire/reply_fields.h"

#include <QJsonValue>
#include <QString>
#include <array>
#include <cstddef>
#include <optional>

struct ModuleState;

// The parameters a person sets in a module and a write request carries, in
// the order of the frame.
enum class ModuleParameter { Type, Length, LineBaud, SerialBaud, Frequency, Address };
constexpr int moduleParameterCount = 6;

// A parameter's codes as they travel in the frame, one per parameter.
using ModuleParameterCodes = std::array<quint16, moduleParameterCount>;

// Whether an option's value is to be written into a module, or is what a
// module holds (a simulated one may hold address 0, no write gives it).
enum class OptionUse { Written, Held };

// Everything the programs name of one parameter: the one home of each name.
// Adding a parameter is one row here, the reader of its option and the
// meaning of its code (parameter_options, code_tables), and its place in
// the frame (reply_fields).
struct ModuleParameterRow {
    ModuleParameter parameter;
    ReplyField field;    // where it sits in the frame
    quint16 defaultCode; // what a module holds before anyone sets it
    const char* caption; // as the window's "当前配置" and carrier-cli's tables name it (UTF-8)
    const char* name;    // in English, as carrier-cli's refusals name it

    // The option of carrier-cli and of the simulated module.
    const char* option;
    const char* optionValueName;
    const char* optionHelp;
    // The option's value as the code, for the length the number of bytes
    // (its code depends on the transfer type); nothing, with a refusal
    // naming the option and the values it takes.
    std::optional<int> (*readOption)(const QString& text, OptionUse use, QString* refusal);

    // carrier-cli --json: the key of its meaning (a number or a word, null
    // where the code has none) and of its text as the window shows it.
    const char* reportKey;
    QJsonValue (*reportValue)(const ModuleState& state);
    const char* textKey;

    const char* codeKey;      // the code in the station's JSON lines
    const char* recordColumn; // the code read back, in the records
    const char* stateKey;     // the simulator's state file, which takes
    uint smallestHeldCode;    // the codes from the smallest
    uint largestHeldCode;     // to the largest
};

extern const std::array<ModuleParameterRow, moduleParameterCount> moduleParameterRows;

constexpr std::size_t indexOf(ModuleParameter parameter)
{
    return std::size_t(parameter);
}

const ModuleParameterRow& rowOf(ModuleParameter parameter);

// The codes a module starts with.
ModuleParameterCodes defaultParameterCodes();
