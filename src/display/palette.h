// A copy of the palette, and fades of the DAC to and from it.
#pragma once

#include <cstdint>

// 256 entries of red, green, blue, 0 to 63 each.
extern std::uint8_t saved_palette[768];

void capture_palette();
void black_palette();
// 64 steps of two frames, each component one nearer its saved value.
void fade_in();
// 60 steps of two frames, each component one nearer 0.
void fade_out();
