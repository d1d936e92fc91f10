#pragma once

#include "wire/module_state.h"

#include <QString>
#include <optional>

// The module's parameters as a person names them in options: the same names
// and values for the simulated module and for the command-line tool.
//   --type byte|frame, --length BYTES, --line-baud RATE, --serial-baud RATE,
//   --frequency KHZ (or its code 1 to 6), --address N
// Every reader gives the code, or nothing with a refusal that names the
// option and the values it takes. The options, their help and their readers
// are the parameter table's (module_parameters.h).

std::optional<quint8> transferTypeCodeOf(const QString& text, QString* refusal);
std::optional<quint8> lineBaudCodeOf(const QString& text, QString* refusal);
std::optional<quint8> serialBaudCodeOf(const QString& text, QString* refusal);
std::optional<quint8> frequencyCodeOf(const QString& text, QString* refusal);
// Lengths are read as a plain number of bytes (1 to 1024); whether it exists
// depends on the transfer type, see lengthCodeOf.
std::optional<int> lengthBytesOf(const QString& text, QString* refusal);
std::optional<quint16> addressOf(const QString& text, int minimum, QString* refusal);

// The length code of a number of bytes under a transfer type: 1 to 32 bytes
// under type 01, 32, 64, ..., 256, 512 or 1024 under type 02; 0 when it does
// not exist.
int lengthCodeOf(quint8 typeCode, int bytes);
// The number of bytes a length code stands for under a transfer type; 0 when none.
int lengthBytesOfCode(quint8 typeCode, quint8 lengthCode);
// The frequency of a code 1 to 6 in kHz (202.9, 170, ...); 0 for any other code.
double frequencyKHzOfCode(quint8 code);
// The line baud rate of a code 1 to 6 (100 to 600); 0 for any other code.
int lineBaudRateOfCode(quint8 code);

// "1 to 32" or "32, 64, 96, 128, 160, 192, 224, 256, 512 or 1024".
QString lengthsAllowed(quint8 typeCode);

// Parameters chosen by a person, each the value its option reads
// (ModuleParameterRow::readOption); those not chosen keep what the module holds.
struct ParameterChoice {
    std::array<std::optional<int>, moduleParameterCount> values;

    std::optional<int>& operator[](ModuleParameter parameter) { return values[indexOf(parameter)]; }
    const std::optional<int>& operator[](ModuleParameter parameter) const { return values[indexOf(parameter)]; }

    bool any() const;
    bool all() const;
};

// The length code under a transfer type and length chosen on top of what a
// module holds (either may be left unchosen): the length chosen, else the
// number of bytes the module holds now, under the type chosen, else the
// module's. Nothing, with a refusal, when that length does not exist under
// that type. The one rule of --type and --length for every program.
std::optional<quint8> chosenLengthCode(const ModuleState& current, std::optional<int> typeCode,
                                       std::optional<int> lengthBytes, QString* refusal);

// Puts the parameters chosen into a state, the length by chosenLengthCode
// when a type or a length is chosen. False, with a refusal, when the length
// does not exist.
bool putChoice(ModuleState& state, const ParameterChoice& choice, QString* refusal);

// The parameters of current with the choice on top, the length by
// chosenLengthCode. Nothing, with a refusal, when the length does not exist
// or a code kept from the module is unknown.
std::optional<ModuleState> withChoice(const ModuleState& current, const ParameterChoice& choice,
                                      QString* refusal);

// "--type, --length, ..., --address": every parameter's option.
QString parameterOptionList();
