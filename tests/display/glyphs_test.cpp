#include "display/glyphs.h"

#include <gtest/gtest.h>

#include <array>

#include "common/random.h"
#include "display/planar_mode.h"
#include "sim/machine.h"
#include "sim/memory.h"
#include "sim/vga.h"

namespace {

using cell = std::array<std::array<int, 8>, 16>;  // [row][column from the left]

class Glyphs : public ::testing::Test {
protected:
    sim::Machine m;
    int draws = 0;

    void SetUp() override
    {
        set_planar_mode();
        set_line_offset(80);
        fetch_rom_font();
    }

    std::uint8_t font_row(std::uint8_t c, int r)
    {
        return m.memory().read8(sim::Memory::linear(font_pointer) + 16u * c +
                                static_cast<unsigned>(r));
    }

    std::uint8_t pixel(int page, int x, int y)
    {
        const std::uint32_t offset = 64000u * static_cast<std::uint32_t>(page) +
                                     160u * static_cast<std::uint32_t>(y) +
                                     static_cast<std::uint32_t>(x) / 4u;
        return m.vga().plane_byte(x % 4, static_cast<std::uint16_t>(offset));
    }

    // What a glyph must look like, drawing the same random numbers in the same order;
    // leaves random_state where the drawing should leave it.
    cell expected_cell(std::uint8_t c, int colour_base)
    {
        cell result{};
        draws = 0;
        for (int r = 0; r < 16; ++r) {
            for (int j = 0; j < 8; ++j) {
                if ((font_row(c, r) >> j) & 1) {
                    result[r][7 - j] = (colour_base + random_below(3)) & 0xFF;
                    ++draws;
                }
            }
        }
        return result;
    }

    cell drawn_cell(int page, int x, int y)
    {
        cell result{};
        for (int r = 0; r < 16; ++r) {
            for (int col = 0; col < 8; ++col) {
                result[r][col] = pixel(page, x - 7 + col, y + r);
            }
        }
        return result;
    }
};

TEST_F(Glyphs, FontPointerIsTheBiosEightBySixteenSet)
{
    EXPECT_EQ(font_pointer, video_get_font(0x06));
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(font_row(219, r), 0xFF);
        EXPECT_EQ(font_row(32, r), 0x00);
        EXPECT_EQ(font_row(0, r), 0x00);
    }
}

TEST_F(Glyphs, IntPowerKeepsEightBits)
{
    struct power_case {
        std::int16_t base;
        std::uint8_t exponent;
        std::uint16_t result;
    };
    const power_case cases[] = {{2, 0, 1},   {2, 1, 2},   {2, 7, 128},  {2, 8, 0},
                                {3, 5, 243}, {3, 6, 217}, {-1, 3, 255}, {0, 0, 1}};
    for (const power_case& c : cases) {
        EXPECT_EQ(int_power(c.base, c.exponent), c.result) << c.base << "^" << int(c.exponent);
    }
}

TEST_F(Glyphs, SetPixelsTakeOneOfThreeColoursInDrawingOrder)
{
    struct glyph_case {
        std::uint8_t c;
        int base;
        int draws;
    };
    const glyph_case cases[] = {
        {'A', 22, -1}, {219, 22, 128}, {32, 22, 0}, {219, 255, 128}, {'g', 222, -1}};
    for (const glyph_case& g : cases) {
        const std::uint32_t seed = 0x2468ACE1u + g.c;
        random_state = seed;
        const cell expected = expected_cell(g.c, g.base);
        const std::uint32_t state_after = random_state;
        random_state = seed;
        draw_glyph(0, 20, 30, static_cast<std::int16_t>(g.base), g.c);
        EXPECT_EQ(drawn_cell(0, 20, 30), expected) << int(g.c);
        EXPECT_EQ(random_state, state_after) << int(g.c);
        if (g.draws >= 0) {
            EXPECT_EQ(draws, g.draws) << int(g.c);
        }
        if (g.c == 219) {
            for (const auto& row : drawn_cell(0, 20, 30)) {
                for (const int colour : row) {
                    const int step = (colour - g.base + 256) % 256;
                    EXPECT_LT(step, 3);
                }
            }
        }
    }
}

TEST_F(Glyphs, ASpaceOverAGlyphBlanksTheCellAndNothingElse)
{
    for (int y = 28; y < 48; ++y) {
        for (int x = 10; x < 30; ++x) {
            put_pixel(0, static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y), 0x77, 80);
        }
    }
    draw_glyph(0, 20, 30, 22, 219);
    const std::uint32_t before_space = random_state;
    draw_glyph(0, 20, 30, 22, ' ');
    EXPECT_EQ(random_state, before_space);
    for (int y = 28; y < 48; ++y) {
        for (int x = 10; x < 30; ++x) {
            const bool inside = x >= 13 && x <= 20 && y >= 30 && y <= 45;
            EXPECT_EQ(pixel(0, x, y), inside ? 0 : 0x77) << x << "," << y;
        }
    }
}

TEST_F(Glyphs, DrawTextPutsCharacterIInTheCellEndingAtXPlus8I)
{
    const counted_string text = make_counted_string("Hi!");
    random_state = 99;
    cell expected[3];
    for (int i = 0; i < 3; ++i) {
        expected[i] = expected_cell(text.text[i], 22);
    }
    const std::uint32_t state_after = random_state;
    random_state = 99;
    draw_text(0, 1, 1, 22, text);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn_cell(0, 1 + 8 * (i + 1), 1), expected[i]) << i;
    }
    EXPECT_EQ(random_state, state_after);
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(pixel(0, 1, y), 0);
        EXPECT_EQ(pixel(0, 26, y), 0);
    }
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(pixel(0, x, 0), 0);
        EXPECT_EQ(pixel(0, x, 17), 0);
    }
}

TEST_F(Glyphs, DrawTextOfAnEmptyStringDrawsNothing)
{
    random_state = 5;
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    draw_text(0, 1, 1, 22, make_counted_string(""));
    m.set_port_log(nullptr);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(random_state, 5u);
}

}  // namespace
