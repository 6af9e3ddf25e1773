// The unchained 256-colour mode with a 640-pixel-wide virtual screen: two pages, the window
// onto them, single pixels.
#pragma once

#include <cstdint>

void set_planar_mode();
// CRTC offset: a line is 2 x value bytes of every plane.
void set_line_offset(std::uint8_t value);
// Puts the top-left corner of the window at point (x, y) of the virtual screen; returns at the
// next vertical retrace, when the fine shift is set.
void pan_to(std::uint16_t x, std::uint16_t y);
// Point (x, y) of page 0 or 1 in colour; the Map Mask stays on that pixel's plane.
void put_pixel(std::int16_t page, std::uint16_t x, std::uint16_t y, std::uint8_t colour,
               std::uint8_t line_offset);
// Zeroes the first 64000 bytes of all four planes.
void clear_video();
