#pragma once

#include <array>

// The module's parameter values in code order: entry i has the code i + 1.
// The one table behind the editor's lists, the codec, the simulator and the
// command-line checks.
namespace parameterTables {

constexpr std::array<int, 4> serialBaudRates{1200, 2400, 4800, 9600};
constexpr std::array<double, 6> carrierFrequenciesKHz{202.9, 170, 140.2, 113.2, 88.5, 65.8};
// The lengths of the fixed-frame transfer; the module knows one more (1024,
// code 10) than the editor's list offers.
constexpr std::array<int, 10> frameLengths{32, 64, 96, 128, 160, 192, 224, 256, 512, 1024};
constexpr int listedFrameLengths = 9;

} // namespace parameterTables
