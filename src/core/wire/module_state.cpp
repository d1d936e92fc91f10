/*
 * Compares module states field by field and converts between serial baud codes and rates, both
 * directions reading the same table so that they stay inverses.
 */
#include "wire/module_state.h"

#include "wire/parameter_tables.h"

#include <tuple>

namespace {
constexpr auto& serialRates = parameterTables::serialBaudRates;
}

int ModuleState::serialBaudRate() const
{
    return serialBaudRateOfCode((*this)[ModuleParameter::SerialBaud]);
}

bool ModuleState::operator==(const ModuleState& o) const
{
    return std::tie(codes, hardwareNumber, softwareVersion, configured)
        == std::tie(o.codes, o.hardwareNumber, o.softwareVersion, o.configured);
}

int serialBaudRateOfCode(int code)
{
    // The range test guards the index: code 2 reads entry 1, 2400, and code 0 reads nothing.
    return code >= 1 && code <= 4 ? serialRates[code - 1] : 0;
}

int serialBaudCodeOfRate(int rate)
{
    for (int code = 1; code <= 4; ++code) {
        if (serialRates[code - 1] == rate)
            return code;
    }
    return 0;
}
