#include "form/pages.h"

#include "display/glyphs.h"
#include "display/palette.h"
#include "display/planar_mode.h"
#include "form/answers.h"
#include "form/field_editor.h"

namespace {

constexpr std::int16_t label_colours = 22;

struct label {
    std::int16_t page;
    std::int16_t x;
    std::int16_t y;
    counted_string text;
};

// Each text is padded with blanks, which blank the rest of its line as they are drawn.
constexpr label labels[] = {
    {0, 1, 1, make_counted_string("ZUZAD!  Membership Form Maker!    ")},
    {0, 1, 27, make_counted_string("Handle:                                  ")},
    {0, 1, 43, make_counted_string("Age / Phone Num:                         ")},
    {0, 1, 59, make_counted_string("Affils:                                  ")},
    {0, 1, 75, make_counted_string("Years Experience:                        ")},
    {0, 1, 100, make_counted_string("Applying As:                            ")},
    {0, 1, 124, make_counted_string("What Can You Offer ZUZAD                ")},
    {0, 1, 140, make_counted_string(":                                       ")},
    {0, 1, 162, make_counted_string("Redo Y/N?:                              ")},
    {1, 70, 10, make_counted_string(" please tell what you can do for ZUZAD")},
    {1, 70, 27, make_counted_string(" and what you expect us to do for you:")},
};

constexpr counted_string essay_line = make_counted_string("[                                    ]");
constexpr std::int16_t essay_x = 70;
constexpr std::int16_t first_essay_y = 53;
constexpr std::int16_t essay_line_spacing = 16;
constexpr int essay_lines = 8;

static_assert(labels[0].text.length == 34);
static_assert(labels[1].text.length == 41 && labels[2].text.length == 41);
static_assert(labels[3].text.length == 41 && labels[4].text.length == 41);
static_assert(labels[5].text.length == 40 && labels[6].text.length == 40);
static_assert(labels[7].text.length == 40 && labels[8].text.length == 40);
static_assert(labels[9].text.length == 38 && labels[10].text.length == 38);
static_assert(essay_line.length == 38);

struct form_field {
    std::int16_t x;
    std::int16_t y;
    std::uint8_t longest;
};

// Fields 1 to 7 of page 0; field n fills answer n.
constexpr form_field form_fields[] = {
    {63, 27, 31},   {135, 43, 22}, {63, 59, 31},  {142, 75, 21},
    {102, 100, 26}, {13, 140, 37}, {86, 162, 28},
};

constexpr std::int16_t essay_field_x = 79;
constexpr std::uint8_t essay_longest = 35;
constexpr int first_essay_answer = 8;

}  // namespace

void draw_pages()
{
    black_palette();
    clear_video();
    for (const label& l : labels) {
        draw_text(l.page, l.x, l.y, label_colours, l.text);
    }
    for (int line = 0; line < essay_lines; ++line) {
        draw_text(1, essay_x, static_cast<std::int16_t>(first_essay_y + essay_line_spacing * line),
                  label_colours, essay_line);
    }
    fade_in();
}

void read_form()
{
    for (int n = 1; n <= redo_answer; ++n) {
        answer(n).length = 0;
    }
    int n = 1;
    for (const form_field& f : form_fields) {
        edit_field(0, f.x, f.y, answer(n), f.longest);
        ++n;
    }
}

void read_essay()
{
    for (int line = 0; line < essay_lines; ++line) {
        edit_field(1, essay_field_x,
                   static_cast<std::int16_t>(first_essay_y + essay_line_spacing * line),
                   answer(first_essay_answer + line), essay_longest);
    }
}
