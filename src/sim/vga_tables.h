// The register sets and default DAC tables of the BIOS modes 03h and 13h.
#pragma once

#include <array>
#include <cstdint>

#include "pc/vga_registers.h"

namespace sim {

struct RegisterSet {
    std::uint8_t misc;
    std::array<std::uint8_t, sequencer_count> sequencer;
    std::array<std::uint8_t, crtc_count> crtc;
    std::array<std::uint8_t, graphics_count> graphics;
    std::array<std::uint8_t, attribute_count> attribute;
    std::uint8_t dac_mask;
};

using DacEntry = std::array<std::uint8_t, 3>;  // 6-bit red, green, blue
using DacTable = std::array<DacEntry, 256>;

extern const RegisterSet mode03h_registers;
extern const RegisterSet mode13h_registers;
extern const DacTable mode03h_dac;
extern const DacTable mode13h_dac;

}  // namespace sim
