#include "snow/flakes.h"

#include "common/random.h"
#include "pc/pc.h"

flake flakes[flake_count];

namespace {

constexpr std::uint16_t frame_buffer = 0xA000;
constexpr std::uint16_t screen_width = 320;
constexpr std::uint16_t start_rows = 150;
constexpr std::uint16_t restart_rows = 10;
constexpr std::uint16_t colours = 15;

// Row-major with no clipping: a column past either edge lands in the neighbouring row. The
// arithmetic is modulo 2^16, as the real-mode offset is.
std::uint16_t pixel_offset(std::int16_t x, std::int16_t y)
{
    return static_cast<std::uint16_t>(static_cast<std::uint16_t>(y) * screen_width +
                                      static_cast<std::uint16_t>(x));
}

void put_pixel(std::int16_t x, std::int16_t y, std::uint8_t value)
{
    far_poke8(frame_buffer, pixel_offset(x, y), value);
}

std::uint8_t get_pixel(std::int16_t x, std::int16_t y)
{
    return far_peek8(frame_buffer, pixel_offset(x, y));
}

// The three draws come in this order: x, y, colour.
void start_flake(flake& f, std::uint16_t rows)
{
    f.x = static_cast<std::int16_t>(random_below(screen_width));
    f.y = static_cast<std::int16_t>(random_below(rows));
    f.colour = static_cast<std::uint16_t>(random_below(colours) + 1);
}

void move_flake(flake& f)
{
    f.y += 2;
    f.x += 1;
    if (f.colour >= 7 && f.colour <= 12) {
        f.y += 1;
    } else if (f.colour >= 13 && f.colour <= 15) {
        f.x -= 1;
    }
    const bool lands = get_pixel(f.x, f.y) != 0 || f.y > ground_row;
    if (!lands) return;
    put_pixel(static_cast<std::int16_t>(f.x - 1), static_cast<std::int16_t>(f.y - 1),
              static_cast<std::uint8_t>(f.colour));
    start_flake(f, restart_rows);
}

}  // namespace

void init_flakes()
{
    for (flake& f : flakes) start_flake(f, start_rows);
}

void draw_flakes()
{
    for (const flake& f : flakes) put_pixel(f.x, f.y, static_cast<std::uint8_t>(f.colour));
}

void erase_flakes()
{
    for (const flake& f : flakes) put_pixel(f.x, f.y, 0);
}

void move_flakes()
{
    for (flake& f : flakes) move_flake(f);
}
