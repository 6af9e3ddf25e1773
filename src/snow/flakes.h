// The snowflake field: 120 falling flakes in the mode 13h frame buffer, and the snow they leave.
#pragma once

#include <cstdint>

struct flake {
    std::int16_t x;  // may pass 319: the pixel then lies at the left edge one row lower
    std::int16_t y;
    std::uint16_t colour;  // 1 to 15: the pixel's value, and its band of motion
};

constexpr int flake_count = 120;
constexpr std::int16_t ground_row = 157;

extern flake flakes[flake_count];

void init_flakes();
void draw_flakes();
void erase_flakes();
// Must run while the flakes are erased: a lit pixel then means settled snow.
void move_flakes();
