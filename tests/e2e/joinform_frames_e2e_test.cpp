// What joinform shows: saved frames of one run, dot by dot against the ROM font and the default
// palettes of the simulated PC.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "sim/rom_font.h"
#include "sim/vga_tables.h"

namespace {

using e2e::Picture;

// What a pixel of the planar mode should show.
enum class Ink : std::uint8_t { blank, label, typed };

std::uint32_t shown(const sim::DacTable& dac, int index)
{
    return e2e::rgb8(dac[index][0], dac[index][1], dac[index][2]);
}

// The colours that may show for an ink: 0, the labels' three, the typed characters' three.
bool fits(Ink ink, std::uint32_t dot)
{
    const int base = ink == Ink::blank ? 0 : ink == Ink::label ? 22 : 222;
    const int count = ink == Ink::blank ? 1 : 3;
    for (int i = 0; i < count; ++i) {
        if (dot == shown(sim::mode13h_dac, base + i)) return true;
    }
    return false;
}

bool font_bit(int c, int row, int column)  // column 0 is the leftmost
{
    return (sim::rom_font[std::size_t(c) * sim::rom_font_height + row] >> (7 - column)) & 1;
}

constexpr int virtual_width = 640;
constexpr int virtual_height = 410;
constexpr int screen_width = 320;
constexpr int screen_height = 200;

// The planar video memory as the pages' texts and the fields leave it, in virtual-screen pixels.
class VirtualScreen {
public:
    VirtualScreen() : inks_(std::size_t(virtual_width) * virtual_height, Ink::blank) {}

    // A cell by its rightmost column and top row, as the program draws it.
    void draw_glyph(int page, int right, int top, Ink ink, int c)
    {
        for (int r = 0; r < 16; ++r) {
            for (int j = 0; j < 8; ++j) {
                plot(page, right - 7 + j, top + r, font_bit(c, r, j) ? ink : Ink::blank);
            }
        }
    }
    void draw_text(int page, int x, int y, const std::string& s)
    {
        for (std::size_t i = 1; i <= s.size(); ++i) {
            draw_glyph(page, x + 8 * int(i), y, Ink::label, static_cast<unsigned char>(s[i - 1]));
        }
    }

    // The screen pixel (sx, sy) with the window at (x, 0): a line runs on into the next one.
    Ink seen(int window_x, int sx, int sy) const
    {
        const int column = window_x + sx;
        return inks_[std::size_t(sy + column / virtual_width) * virtual_width +
                     column % virtual_width];
    }

private:
    // Page 1 begins 64000 bytes into each plane: its row y is virtual row y - 10, shifted 256.
    void plot(int page, int x, int y, Ink ink)
    {
        const int vx = page == 0 ? x : x + 256;
        const int vy = page == 0 ? y : y - 10;
        if (vx < 0 || vx >= virtual_width || vy < 0 || vy >= virtual_height) return;
        inks_[std::size_t(vy) * virtual_width + vx] = ink;
    }

    std::vector<Ink> inks_;
};

struct Label {
    int page;
    int x;
    int y;
    std::string text;
};

const std::string bracket_line = "[" + std::string(36, ' ') + "]";

const Label labels[] = {
    {0, 1, 1, "ZUZAD!  Membership Form Maker!    "},
    {0, 1, 27, "Handle:                                  "},
    {0, 1, 43, "Age / Phone Num:                         "},
    {0, 1, 59, "Affils:                                  "},
    {0, 1, 75, "Years Experience:                        "},
    {0, 1, 100, "Applying As:                            "},
    {0, 1, 124, "What Can You Offer ZUZAD                "},
    {0, 1, 140, ":                                       "},
    {0, 1, 162, "Redo Y/N?:                              "},
    {1, 70, 10, " please tell what you can do for ZUZAD"},
    {1, 70, 27, " and what you expect us to do for you:"},
    {1, 70, 53, bracket_line},
    {1, 70, 69, bracket_line},
    {1, 70, 85, bracket_line},
    {1, 70, 101, bracket_line},
    {1, 70, 117, bracket_line},
    {1, 70, 133, bracket_line},
    {1, 70, 149, bracket_line},
    {1, 70, 165, bracket_line},
};

VirtualScreen drawn_pages()
{
    VirtualScreen screen;
    for (const Label& l : labels) screen.draw_text(l.page, l.x, l.y, l.text);
    return screen;
}

constexpr int block = 219;

// Field 1 (Handle) and essay line 1: cell p has its rightmost column at x + 8p.
constexpr int handle_x = 63;
constexpr int handle_y = 27;
constexpr int essay_x = 79;
constexpr int essay_y = 53;

// The screen pixels that show something else than `expected` with the window at (x, 0).
int count_wrong(const Picture& p, const VirtualScreen& expected, int window_x, bool report = false)
{
    if (p.width != 2 * screen_width || p.height != 2 * screen_height) return -1;
    int wrong = 0;
    for (int sy = 0; sy < screen_height; ++sy) {
        for (int sx = 0; sx < screen_width; ++sx) {
            const std::uint32_t dot = p.at(2 * sx, 2 * sy);
            const bool square = dot == p.at(2 * sx + 1, 2 * sy) &&
                                dot == p.at(2 * sx, 2 * sy + 1) &&
                                dot == p.at(2 * sx + 1, 2 * sy + 1);
            const Ink ink = expected.seen(window_x, sx, sy);
            if (square && fits(ink, dot)) continue;
            if (report && ++wrong <= 8) {
                ADD_FAILURE() << "screen pixel (" << sx << ", " << sy << ") shows " << std::hex
                              << dot << std::dec << ", expected ink " << int(ink);
            }
            if (!report) ++wrong;
        }
    }
    return wrong;
}

// One run that types into the first field, moves to the essay page and types into it, with
// captures while fields wait for keys: the key times are fixed by {wait S}.
class JoinformFrames : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        run_ = e2e::run_program(
            "joinform",
            {"--headless", "--no-sound-card", "--time-limit", "60", "--keys",
             // Backspace at 6 s, a at 7 s, Enter at 8 s: the move takes 8 s to about 9.6 s
             "{wait 6}{Backspace}{wait 1}a{wait 1}{Enter*7}{wait 5}{Enter*8}", "--capture",
             "5=form.png", "--capture", "6.5=backspace.png", "--capture", "7.5=typed.png",
             "--capture", "8.8=moving.png", "--capture", "11=essay.png"});
    }
    static void TearDownTestSuite() { run_.reset(); }

    static Picture capture(const std::string& name)
    {
        EXPECT_EQ(run_->exit_code, 0) << run_->err;
        return e2e::read_picture(run_->dir() / name);
    }

    static std::optional<e2e::RunResult> run_;
};

std::optional<e2e::RunResult> JoinformFrames::run_;

TEST_F(JoinformFrames, TheFormPageShowsTheLabelsInTheFontAndTheCursorAndNothingElse)
{
    // Nothing of page 1 may show while the window is at (0, 0).
    VirtualScreen expected = drawn_pages();
    expected.draw_glyph(0, handle_x + 8, handle_y, Ink::typed, block);
    const Picture form = capture("form.png");
    EXPECT_EQ(count_wrong(form, expected, 0, true), 0);
}

TEST_F(JoinformFrames, EveryKeyRedrawsTheCursorInFreshColours)
{
    VirtualScreen expected = drawn_pages();
    expected.draw_glyph(0, handle_x + 8, handle_y, Ink::typed, block);
    const Picture before = capture("form.png");
    const Picture after = capture("backspace.png");
    ASSERT_EQ(count_wrong(after, expected, 0, true), 0);
    ASSERT_EQ(before.dots.size(), after.dots.size());

    // A Backspace on the empty answer redraws the cursor in cell 1 and touches nothing else.
    int changed_in_cell = 0;
    for (int y = 0; y < before.height; ++y) {
        for (int x = 0; x < before.width; ++x) {
            const bool in_cell = x / 2 >= 64 && x / 2 <= 71 && y / 2 >= 27 && y / 2 <= 42;
            if (before.at(x, y) == after.at(x, y)) continue;
            EXPECT_TRUE(in_cell) << "dot (" << x << ", " << y << ") changed";
            if (!in_cell) return;
            ++changed_in_cell;
        }
    }
    EXPECT_GT(changed_in_cell, 0) << "the cursor kept its colours";

    // A typed a takes cell 1 in the typed colours; the cursor moves on to cell 2.
    expected.draw_glyph(0, handle_x + 8, handle_y, Ink::typed, 'a');
    expected.draw_glyph(0, handle_x + 16, handle_y, Ink::typed, block);
    EXPECT_EQ(count_wrong(capture("typed.png"), expected, 0, true), 0);
}

TEST_F(JoinformFrames, TheSidewaysMoveShowsBothPagesOnTheWayAndPage1AtTheEnd)
{
    VirtualScreen expected = drawn_pages();
    expected.draw_glyph(0, handle_x + 8, handle_y, Ink::typed, 'a');

    // On the way: a 640 x 400 frame of the window at some step (x, 0) with x a multiple of 3.
    const Picture moving = capture("moving.png");
    ASSERT_EQ(moving.width, 640);
    ASSERT_EQ(moving.height, 400);
    std::vector<int> matching;
    for (int x = 0; x <= 321; x += 3) {
        if (count_wrong(moving, expected, x) == 0) matching.push_back(x);
    }
    ASSERT_EQ(matching.size(), 1u) << "the frame fits no single window position";
    EXPECT_GT(matching[0], 0);
    EXPECT_LT(matching[0], 321);

    // At the end: page-1 point (x, y) at screen column x - 65, row y - 10, the essay's cursor in
    // its first cell; the brackets stand at screen columns 6 to 13 and 302 to 309.
    expected.draw_glyph(1, essay_x + 8, essay_y, Ink::typed, block);
    const Picture essay = capture("essay.png");
    EXPECT_EQ(count_wrong(essay, expected, 321, true), 0);
    auto lit = [&](int from, int to, int top) {
        int count = 0;
        for (int sy = top; sy < top + 16; ++sy) {
            for (int sx = from; sx <= to; ++sx) count += essay.at(2 * sx, 2 * sy) != 0;
        }
        return count;
    };
    for (int line = 0; line < 8; ++line) {
        const int top = 43 + 16 * line;
        EXPECT_GT(lit(6, 13, top), 0) << "opening bracket of line " << line;
        EXPECT_GT(lit(302, 309, top), 0) << "closing bracket of line " << line;
        EXPECT_EQ(lit(0, 5, top) + lit(310, 319, top), 0) << "beside the brackets of " << line;
    }
}

// The prompt line of the DOS screen, C:\>JOINFORM, in 9 x 16 text cells: set font bits in
// `ink`, all else black.
int count_prompt_wrong(const Picture& p, std::uint32_t ink)
{
    const std::string prompt = "C:\\>JOINFORM";
    int wrong = 0;
    for (std::size_t k = 0; k < prompt.size(); ++k) {
        for (int r = 0; r < 16; ++r) {
            for (int j = 0; j < 9; ++j) {
                const bool set = j < 8 && font_bit(static_cast<unsigned char>(prompt[k]), r, j);
                wrong += p.at(9 * int(k) + j, r) != (set ? ink : 0u);
            }
        }
    }
    return wrong;
}

TEST(JoinformOpening, TheFadeDimsTheDosScreenAndLeavesItsText)
{
    const e2e::RunResult run = e2e::run_program(
        "joinform", {"--headless", "--no-sound-card", "--time-limit", "0.86", "--capture",
                     "0=start.png", "--capture", "0.85=fading.png", "--text-dump", "screen.txt"});
    ASSERT_EQ(run.exit_code, 124) << run.err;

    const Picture start = e2e::read_picture(run.dir() / "start.png");
    ASSERT_EQ(start.width, 720);
    ASSERT_EQ(start.height, 400);
    const std::uint32_t light_grey = shown(sim::mode03h_dac, 7);
    EXPECT_EQ(light_grey, e2e::rgb8(42, 42, 42));
    EXPECT_EQ(count_prompt_wrong(start, light_grey), 0);

    // Half way through the fade the same shapes show in one dimmer grey.
    const Picture fading = e2e::read_picture(run.dir() / "fading.png");
    ASSERT_EQ(fading.width, 720);
    int r = 0;
    int j = 0;
    while (!font_bit('C', r, j)) {  // the first set dot of the C
        j = (j + 1) % 8;
        r += j == 0;
    }
    const std::uint32_t dimmed = fading.at(j, r);
    EXPECT_NE(dimmed, 0u);
    EXPECT_LT(dimmed & 0xFF, light_grey & 0xFF);
    EXPECT_EQ(dimmed, (dimmed & 0xFF) * 0x010101u) << "a grey";
    EXPECT_EQ(count_prompt_wrong(fading, dimmed), 0);

    const std::vector<std::string> text = e2e::lines(run.file("screen.txt"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text[0], "C:\\>JOINFORM");
}

}  // namespace
