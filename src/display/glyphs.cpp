#include "display/glyphs.h"

#include "common/random.h"
#include "display/planar_mode.h"

far_ptr font_pointer;

namespace {
constexpr std::uint8_t rom_font_8x16 = 0x06;
constexpr std::uint8_t glyph_rows = 16;
constexpr std::uint8_t glyph_columns = 8;
constexpr std::uint8_t line_offset = 80;
}  // namespace

void fetch_rom_font()
{
    font_pointer = video_get_font(rom_font_8x16);
}

std::uint16_t int_power(std::int16_t base, std::uint8_t exponent)
{
    std::uint8_t result = 1;
    for (std::uint8_t i = 0; i < exponent; ++i) {
        result = static_cast<std::uint8_t>(result * base);
    }
    return result;
}

void draw_glyph(std::int16_t page, std::int16_t x, std::int16_t y, std::int16_t colour_base,
                std::uint8_t c)
{
    for (std::uint8_t r = 0; r < glyph_rows; ++r) {
        for (std::uint8_t j = 0; j < glyph_columns; ++j) {
            const std::uint16_t mask = int_power(2, j);
            const std::uint8_t bits = far_peek8(
                font_pointer.segment, static_cast<std::uint16_t>(font_pointer.offset + 16 * c + r));
            std::uint8_t colour = 0;
            if ((bits & mask) != 0) {
                colour = static_cast<std::uint8_t>(colour_base + random_below(3));
            }
            put_pixel(page, static_cast<std::uint16_t>(x - j), static_cast<std::uint16_t>(y + r),
                      colour, line_offset);
        }
    }
}

void draw_text(std::int16_t page, std::int16_t x, std::int16_t y, std::int16_t colour_base,
               counted_string s)
{
    for (std::uint16_t i = 1; i <= s.length; ++i) {
        draw_glyph(page, static_cast<std::int16_t>(x + 8 * i), y, colour_base, s.text[i - 1]);
    }
}
