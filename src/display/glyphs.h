// Text in the 8 x 16 ROM font, each set pixel in one of three neighbouring colours at random.
#pragma once

#include <cstdint>

#include "common/counted_string.h"
#include "pc/pc.h"

// Where the video BIOS keeps its 8 x 16 character set: 256 characters of 16 rows.
extern far_ptr font_pointer;

void fetch_rom_font();
// base to the power exponent in 8 bits.
std::uint16_t int_power(std::int16_t base, std::uint8_t exponent);
// Character c in the cell whose rightmost column is x and top row is y; set pixels take
// colour_base + 0, 1 or 2, clear ones 0.
void draw_glyph(std::int16_t page, std::int16_t x, std::int16_t y, std::int16_t colour_base,
                std::uint8_t c);
// Character i of s (from 1) in the cell whose rightmost column is x + 8 i.
void draw_text(std::int16_t page, std::int16_t x, std::int16_t y, std::int16_t colour_base,
               counted_string s);
