#pragma once

#include "wire/reply_fields.h"

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <array>
#include <cstddef>
#include <optional>

struct ModuleState;

// A parameter's codes as they travel in the frame, one per parameter.
using ModuleParameterCodes = std::array<quint16, moduleParameterCount>;

// Whether an option's value is to be written into a module, or is what a
// module holds (a simulated one may hold address 0, no write gives it).
enum class OptionUse { Written, Held };

// Everything the programs name of one parameter: the one home of each name.
// Adding a parameter is its line in module_parameter_list.h (its place in
// the frame), one row here, and the reader of its option and the meaning of
// its code (parameter_options, code_tables).
struct ModuleParameterRow {
    ModuleParameter parameter;
    ReplyField field;    // where it sits in the frame: fieldOf(parameter)
    quint16 defaultCode; // what a module holds before anyone sets it
    const char* caption; // as the window's "当前配置" and carrier-cli's tables name it (UTF-8)
    const char* name;    // in English, as carrier-cli's refusals name it
    const char* traceName; // in the trace of a frame, "line 300Bps"

    // The code's text as the window shows it ("定帧", "300Bps"), read from
    // the reply's hex text at the field's digits (decodeField); empty for a
    // code without one. Where the module says nothing, "当前配置" shows
    // unconfiguredText (UTF-8), what the module runs on.
    QString (*shownText)(const QString& reply, int start, int length);
    const char* unconfiguredText;

    // The module file: the key of its text in the module's section (UTF-8;
    // none for the transfer type and length, which the file keeps together
    // in a section of their own), the texts the window's list offers for
    // the codes from 1 (none: a plain number from 1 to largestHeldCode), and
    // what a refusal says the key takes.
    const char* fileKey;
    QStringList (*listTexts)();
    const char* fileValuesTaken;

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
