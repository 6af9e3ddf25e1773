#include "form/field_editor.h"

#include "display/glyphs.h"
#include "runtime/console.h"

namespace {

constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t enter = 13;
constexpr std::uint8_t block = 219;
constexpr std::uint8_t space = 32;
constexpr std::int16_t typed_colours = 222;
constexpr std::int16_t cursor_blank_colours = 125;

struct field {
    std::int16_t page;
    std::int16_t x;
    std::int16_t y;
};

void draw_cell(const field& f, std::int16_t p, std::int16_t colour_base, std::uint8_t c)
{
    draw_glyph(f.page, static_cast<std::int16_t>(f.x + 8 * p), f.y, colour_base, c);
}

}  // namespace

void edit_field(std::int16_t page, std::int16_t x, std::int16_t y, counted_string& answer,
                std::uint8_t longest)
{
    const field f{page, x, y};
    answer.length = 0;
    const std::uint8_t limit = static_cast<std::uint8_t>(longest + 1);
    std::int16_t p = 1;
    draw_cell(f, p, typed_colours, block);
    std::uint8_t k = 0;
    do {
        k = read_key();
        draw_cell(f, p, cursor_blank_colours, space);
        if (k == backspace && answer.length > 0) {
            --answer.length;
            --p;
            draw_cell(f, p, typed_colours, space);
        }
        if (k != backspace && k != enter && p < limit) {
            answer.text[answer.length] = k;
            ++answer.length;
            draw_cell(f, p, typed_colours, k);
            ++p;
        }
        draw_cell(f, p, typed_colours, block);
    } while (k != enter);
    draw_cell(f, p, cursor_blank_colours, space);
}
