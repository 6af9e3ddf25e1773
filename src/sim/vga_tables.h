// The register sets and default DAC tables of the BIOS modes 03h and 13h.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

struct RegisterSet {
    std::uint8_t misc;
    std::array<std::uint8_t, 5> sequencer;
    std::array<std::uint8_t, 25> crtc;
    std::array<std::uint8_t, 9> graphics;
    std::array<std::uint8_t, 21> attribute;
    std::uint8_t dac_mask;
};

using DacEntry = std::array<std::uint8_t, 3>;  // 6-bit red, green, blue
using DacTable = std::array<DacEntry, 256>;

extern const RegisterSet mode03h_registers;
extern const RegisterSet mode13h_registers;
extern const DacTable mode03h_dac;
extern const DacTable mode13h_dac;

}  // namespace sim
