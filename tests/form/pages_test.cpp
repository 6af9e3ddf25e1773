#include "form/pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/glyphs.h"
#include "display/palette.h"
#include "display/planar_mode.h"
#include "form/answers.h"
#include "form_keys.h"
#include "sim/keyboard.h"
#include "sim/machine.h"
#include "sim/vga.h"

namespace {

using namespace form_test;

// The virtual screen, 640 x 410 (the last line partial), plane by plane.
std::vector<std::uint8_t> snapshot(const sim::Vga& vga)
{
    std::vector<std::uint8_t> bytes;
    for (int plane = 0; plane < 4; ++plane) {
        for (std::uint32_t offset = 0; offset < 0x10000; ++offset) {
            bytes.push_back(vga.plane_byte(plane, static_cast<std::uint16_t>(offset)));
        }
    }
    return bytes;
}

class Pages : public ::testing::Test {
protected:
    sim::Machine m;

    void SetUp() override
    {
        set_planar_mode();
        set_line_offset(80);
        pan_to(0, 0);
        fetch_rom_font();
        capture_palette();
    }

    // Point (x, y) of the virtual screen.
    std::uint8_t pixel(int x, int y)
    {
        return m.vga().plane_byte(x % 4, static_cast<std::uint16_t>(160 * y + x / 4));
    }

    bool lit_in(int x0, int x1, int y0, int y1)
    {
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                if (pixel(x, y) != 0) return true;
            }
        }
        return false;
    }
};

TEST_F(Pages, DrawPagesShowsBothPagesTextsAndFadesIn)
{
    draw_pages();
    for (int e = 0; e < 256; ++e) {
        const auto dac = m.vga().dac_entry(e);
        EXPECT_EQ(dac[0], saved_palette[3 * e]);
        EXPECT_EQ(dac[1], saved_palette[3 * e + 1]);
        EXPECT_EQ(dac[2], saved_palette[3 * e + 2]);
    }
    EXPECT_TRUE(lit_in(2, 9, 1, 16));     // the Z of the title
    EXPECT_FALSE(lit_in(0, 1, 0, 199));   // nothing left of column 2
    EXPECT_FALSE(lit_in(0, 319, 0, 0));   // nor above row 1
    EXPECT_TRUE(lit_in(2, 9, 27, 42));    // the H of Handle
    EXPECT_TRUE(lit_in(2, 9, 162, 177));  // the R of Redo
    EXPECT_FALSE(lit_in(0, 319, 178, 199));
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) {
            const std::uint8_t v = pixel(x, y);
            ASSERT_TRUE(v == 0 || (v >= 22 && v <= 24)) << x << "," << y;
        }
    }
    // Page 1 begins at virtual column 327, out of the window at (0, 0), and shows at 321.
    EXPECT_FALSE(lit_in(320, 326, 0, 199));
    EXPECT_TRUE(lit_in(327, 639, 0, 15));
    EXPECT_TRUE(lit_in(327, 334, 43, 58));    // the opening bracket of essay line 1
    EXPECT_TRUE(lit_in(327, 334, 155, 170));  // and of line 8
    EXPECT_FALSE(lit_in(321, 640 - 1, 171, 199));
}

TEST_F(Pages, FormPassWithEnterAloneLeavesAnswersEmptyAndOnlyTheLabels)
{
    for (int n = 1; n <= 7; ++n) {
        answer(n) = make_counted_string("earlier pass");
    }
    answer(8) = make_counted_string("essay");
    draw_pages();
    const std::vector<std::uint8_t> labels_only = snapshot(m.vga());
    m.keyboard().set_script(typed("\n\n\n\n\n\n\n"));
    read_form();
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(answer(n).length, 0) << n;
    }
    EXPECT_EQ(answer(8).length, 5);
    EXPECT_TRUE(snapshot(m.vga()) == labels_only);
}

// Which points of the virtual screen are lit: the glyphs' colours shimmer at random.
std::vector<bool> lit_points(const sim::Vga& vga)
{
    std::vector<bool> lit;
    for (const std::uint8_t b : snapshot(vga)) lit.push_back(b != 0);
    return lit;
}

TEST_F(Pages, EachFieldTypesAtItsPlace)
{
    // Where each field's first character goes: its 8 x 16 cell's left column and top line.
    struct place {
        int x;
        int y;
    };
    const place first_cell[] = {{64, 27},   {136, 43}, {64, 59}, {143, 75},
                                {103, 100}, {14, 140}, {87, 162}};
    draw_pages();
    const std::vector<bool> before = lit_points(m.vga());
    std::string keys;
    for (int field = 0; field < 7; ++field) keys += "\xDBx\b\n";  // a block, and an x rubbed out
    m.keyboard().set_script(typed(keys));
    read_form();
    const std::vector<bool> after = lit_points(m.vga());
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 640; ++x) {  // page 1 included: the form draws nothing there
            bool in_a_cell = false;
            for (const place& c : first_cell) {
                in_a_cell |= x >= c.x && x < c.x + 8 && y >= c.y && y < c.y + 16;
            }
            const std::size_t i = static_cast<std::size_t>(x % 4) * 0x10000 + 160u * y + x / 4;
            // the block is lit everywhere in its cell; nothing else changed, cursors included
            ASSERT_EQ(after[i], in_a_cell ? true : bool(before[i])) << x << "," << y;
        }
    }
}

TEST_F(Pages, AnotherPassDrawsTheFormOnAClearScreen)
{
    draw_pages();
    const std::vector<bool> labels_only = lit_points(m.vga());
    m.keyboard().set_script(typed("first\n\n\n\n\n\ny\n"));
    read_form();
    draw_pages();
    EXPECT_TRUE(lit_points(m.vga()) == labels_only) << "the first pass's answers are gone";
}

TEST_F(Pages, FormFieldsFillAnswersOneToSevenUpToTheirLimits)
{
    draw_pages();
    const std::vector<std::uint8_t> before = snapshot(m.vga());
    sim::KeyScript keys;
    for (int n = 1; n <= 7; ++n) {
        keys = keys + typed(std::string(40, static_cast<char>('A' + n)) + "\n");
    }
    m.keyboard().set_script(keys);
    read_form();
    const int longest[] = {31, 22, 31, 21, 26, 37, 28};
    for (int n = 1; n <= 7; ++n) {
        EXPECT_EQ(answer(n).length, longest[n - 1]) << n;
        EXPECT_EQ(answer(n).text[0], 'A' + n);
    }
    // The cursor and the typed text stay inside the window of the form.
    const std::vector<std::uint8_t> after = snapshot(m.vga());
    for (int y = 0; y < 200; ++y) {
        for (int x = 320; x < 640; ++x) {
            const std::size_t i = static_cast<std::size_t>(x % 4) * 0x10000 + 160u * y + x / 4;
            ASSERT_EQ(after[i], before[i]) << x << "," << y;
        }
    }
    EXPECT_TRUE(lit_in(304, 311, 27, 42));     // field 1's 31st character
    EXPECT_FALSE(lit_in(312, 319, 27, 42));    // and its farthest cursor cell, blank again
    EXPECT_TRUE(lit_in(14, 21, 140, 155));     // field 6's first
    EXPECT_FALSE(lit_in(310, 317, 140, 155));  // its cursor cell, blank again
}

TEST_F(Pages, EssayLinesFillAnswersEightToFifteenOnPageOne)
{
    draw_pages();
    sim::KeyScript keys;
    for (int line = 0; line < 8; ++line) {
        keys = keys + typed(std::string(36, static_cast<char>('a' + line)) + "\n");
    }
    m.keyboard().set_script(keys);
    read_essay();
    for (int n = 8; n <= 15; ++n) {
        EXPECT_EQ(answer(n).length, 35) << n;
        EXPECT_EQ(answer(n).text[34], 'a' + n - 8);
    }
    // Page-1 point (x, y) is virtual (x + 256, y - 10): line 1's first character at 80 to 87.
    EXPECT_TRUE(lit_in(336, 343, 43, 58));
    EXPECT_TRUE(lit_in(336, 343, 155, 170));
    // The 35th character ends at page column 359, the cursor's cell is blank again, and the
    // closing bracket (page columns 367 to 374) is still there.
    EXPECT_TRUE(lit_in(608, 615, 43, 58));
    EXPECT_FALSE(lit_in(616, 622, 43, 58));
    EXPECT_TRUE(lit_in(624, 630, 43, 58));
}

}  // namespace
