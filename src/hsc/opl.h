// The OPL2 chip of an AdLib-compatible card at 388h/389h.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t opl_address_port = 0x388;
inline constexpr std::uint16_t opl_data_port = 0x389;

// Operator offsets of channels 0 to 8; the carrier's is the modulator's + 3.
inline constexpr std::uint8_t opl_modulator_offset[9] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                         0x0A, 0x10, 0x11, 0x12};

// The timer test: true when a card answers at 388h.
bool detect_opl();
// Writes value into reg, with the settling time the chip needs after each byte.
void write_opl(std::uint8_t reg, std::uint8_t value);
