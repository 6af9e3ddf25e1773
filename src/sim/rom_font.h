// The ROM character set that the video BIOS serves and loads into plane 2 in text mode.
#pragma once

#include <array>
#include <cstdint>

namespace sim {

inline constexpr int rom_font_characters = 256;
inline constexpr int rom_font_height = 16;

extern const std::array<std::uint8_t, rom_font_characters * rom_font_height> rom_font;

}  // namespace sim
