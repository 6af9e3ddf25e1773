#include "snow/flakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "common/random.h"
#include "pc/pc.h"
#include "sim/machine.h"
#include "sim/memory.h"

namespace {

constexpr std::uint32_t frame_buffer = 0xA0000;

// A mode 13h screen with every flake parked where it falls straight down through empty rows
// without touching anything, so a test can put the flakes it studies in front of them.
class FlakesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        video_set_mode(0x13);
        random_state = 0;
        for (int i = 0; i < flake_count; ++i) {
            flakes[i] = {static_cast<std::int16_t>(150 + i), 0, 13};
        }
    }

    std::uint8_t pixel_at(int offset) { return m.memory().read8(frame_buffer + offset); }
    std::uint8_t pixel(int x, int y) { return pixel_at(y * 320 + x); }
    void light(int x, int y, std::uint8_t colour)
    {
        m.memory().write8(frame_buffer + y * 320 + x, colour);
    }
    int lit_pixels()
    {
        int count = 0;
        for (int offset = 0; offset < 64000; ++offset) count += pixel_at(offset) != 0;
        return count;
    }

    sim::Machine m;
};

struct Start {
    int x, y, colour;
};

TEST_F(FlakesTest, UnseededRunStartsWithTheSameField)
{
    init_flakes();
    const Start expected[] = {{0, 4, 13}, {64, 40, 11}, {101, 24, 6}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(flakes[i].x, expected[i].x) << "flake " << i + 1;
        EXPECT_EQ(flakes[i].y, expected[i].y) << "flake " << i + 1;
        EXPECT_EQ(flakes[i].colour, expected[i].colour) << "flake " << i + 1;
    }
    for (const flake& f : flakes) {
        EXPECT_LT(f.x, 320);
        EXPECT_LT(f.y, 150);
        EXPECT_GE(f.colour, 1);
        EXPECT_LE(f.colour, 15);
    }
    EXPECT_EQ(lit_pixels(), 0) << "starting the field draws nothing";
    draw_flakes();
    EXPECT_EQ(lit_pixels(), 120) << "120 flakes, none on another's pixel";
}

// 400 frames of the unseeded field, as a fingerprint of the settled snow and the falling
// flakes: where they start and restart, how each band moves. Any change shows here.
TEST_F(FlakesTest, TheUnseededSnowfallIsTheSameEveryTime)
{
    init_flakes();
    for (int frame = 0; frame < 400; ++frame) {
        draw_flakes();
        erase_flakes();
        move_flakes();
    }
    std::uint32_t hash = 2166136261u;  // FNV-1a
    auto add = [&](std::uint32_t byte) { hash = (hash ^ (byte & 0xFF)) * 16777619u; };
    for (int offset = 0; offset < 64000; ++offset) add(pixel_at(offset));
    for (const flake& f : flakes) {
        add(static_cast<std::uint32_t>(f.x));
        add(static_cast<std::uint32_t>(f.y));
        add(f.colour);
    }
    EXPECT_EQ(hash, 1528642986u);
}

TEST_F(FlakesTest, DrawAndEraseWriteEachFlakesPixelInFlakeOrder)
{
    flakes[0] = {10, 20, 5};
    flakes[1] = {10, 20, 9};  // same pixel: the higher number shows
    flakes[2] = {30, 40, 15};
    light(30, 40, 7);  // lies under flake 3 and is not restored
    draw_flakes();
    EXPECT_EQ(pixel(10, 20), 9);
    EXPECT_EQ(pixel(30, 40), 15);
    EXPECT_EQ(pixel(150 + 5, 0), 13);
    erase_flakes();
    EXPECT_EQ(lit_pixels(), 0);
}

struct Landing {
    const char* name;
    Start start;
    bool lit_target;  // whether the pixel the move ends on is settled snow
    bool lands;
    int settled_x, settled_y;  // when it lands
    int moved_x, moved_y;      // when it doesn't
};

void PrintTo(const Landing& c, std::ostream* os)
{
    *os << c.name;
}

class FlakeLandingTest : public FlakesTest, public ::testing::WithParamInterface<Landing> {};

TEST_P(FlakeLandingTest, SettlesOneRowUpAndOneColumnLeftOfTheTestedPixel)
{
    const Landing& c = GetParam();
    flakes[0] = {static_cast<std::int16_t>(c.start.x), static_cast<std::int16_t>(c.start.y),
                 static_cast<std::uint16_t>(c.start.colour)};
    const int dx = c.start.colour >= 13 ? 0 : 1;
    const int dy = c.start.colour >= 7 && c.start.colour <= 12 ? 3 : 2;
    const int target = (c.start.y + dy) * 320 + c.start.x + dx;
    if (c.lit_target) m.memory().write8(frame_buffer + target, 1);
    const int lit_before = lit_pixels();

    std::uint32_t state = random_state = 0x1234'5678;
    move_flakes();

    if (c.lands) {
        EXPECT_EQ(pixel(c.settled_x, c.settled_y), c.start.colour);
        EXPECT_EQ(lit_pixels(), lit_before + 1);
        // The landed flake starts again from the next three numbers: x, y, colour.
        random_state = state;
        const int x = random_below(320);
        const int y = random_below(10);
        const int colour = random_below(15) + 1;
        EXPECT_EQ(flakes[0].x, x);
        EXPECT_EQ(flakes[0].y, y);
        EXPECT_EQ(flakes[0].colour, colour);
    } else {
        EXPECT_EQ(flakes[0].x, c.moved_x);
        EXPECT_EQ(flakes[0].y, c.moved_y);
        EXPECT_EQ(lit_pixels(), lit_before);
        EXPECT_EQ(random_state, state) << "a falling flake draws no numbers";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bands, FlakeLandingTest,
    ::testing::Values(
        Landing{"slow_passes_ground", {40, 156, 3}, false, true, 40, 157, 0, 0},
        Landing{"fast_passes_ground", {40, 157, 9}, false, true, 40, 159, 0, 0},
        Landing{"straight_passes_ground", {40, 156, 14}, false, true, 39, 157, 0, 0},
        Landing{"ends_on_ground_line_empty", {40, 155, 1}, false, false, 0, 0, 41, 157},
        Landing{"ends_on_ground_line_lit", {40, 155, 6}, true, true, 40, 156, 0, 0},
        Landing{"fast_ends_on_ground_line", {40, 154, 12}, false, false, 0, 0, 41, 157},
        Landing{"fast_lands_on_snow", {40, 60, 7}, true, true, 40, 62, 0, 0},
        Landing{"straight_lands_on_snow", {40, 60, 15}, true, true, 39, 61, 0, 0},
        Landing{"straight_falls", {40, 60, 13}, false, false, 0, 0, 40, 62},
        Landing{
            "column_0_wraps_to_column_319_two_rows_up", {0, 50, 13}, true, true, 319, 50, 0, 0}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(FlakesTest, FlakePastColumn319ShowsAtTheLeftEdgeOneRowLower)
{
    flakes[0] = {319, 50, 2};
    move_flakes();
    EXPECT_EQ(flakes[0].x, 320);
    EXPECT_EQ(flakes[0].y, 52);
    draw_flakes();
    EXPECT_EQ(pixel(0, 53), 2);
    erase_flakes();
    move_flakes();
    EXPECT_EQ(flakes[0].x, 321);
    EXPECT_EQ(flakes[0].y, 54);
}

TEST_F(FlakesTest, WrappedFlakeLandsOnSnowAtTheLeftEdge)
{
    flakes[0] = {320, 50, 4};  // shows at column 0 of row 51
    light(1, 53, 8);           // x 321, y 52 is column 1 of row 53
    move_flakes();
    EXPECT_EQ(pixel(0, 52), 4);
}

TEST_F(FlakesTest, SnowSettledBesideAnEarlierFlakeIsLostUnderIt)
{
    light(50, 100, 1);
    flakes[0] = {49, 97, 13};  // moves to (49, 99) before it is lit and keeps falling
    flakes[1] = {49, 98, 3};   // lands on (50, 100) and settles at (49, 99)
    flakes[2] = {49, 97, 14};  // then moves onto (49, 99), finds it lit and lands too
    move_flakes();
    EXPECT_EQ(flakes[0].x, 49);
    EXPECT_EQ(flakes[0].y, 99);
    EXPECT_EQ(pixel(49, 99), 3);
    EXPECT_EQ(pixel(48, 98), 14);
    EXPECT_LT(flakes[2].y, 10) << "flake 3 started again";

    draw_flakes();
    EXPECT_EQ(pixel(49, 99), 13);
    erase_flakes();
    EXPECT_EQ(pixel(49, 99), 0) << "the settled pixel went with the flake that covered it";
    EXPECT_EQ(pixel(48, 98), 14);
    EXPECT_EQ(pixel(50, 100), 1);
}

TEST_F(FlakesTest, TwoFlakesOnOnePixelBothKeepFalling)
{
    flakes[0] = {60, 70, 2};
    flakes[1] = {60, 70, 5};
    move_flakes();
    EXPECT_EQ(flakes[0].y, 72);
    EXPECT_EQ(flakes[1].y, 72);
    EXPECT_EQ(lit_pixels(), 0);
}

// Many frames of a whole field: the snow builds up from the ground line. A flake that drifted
// past column 319 lands at most one row lower (column 51 of row 160), and nothing goes below.
TEST_F(FlakesTest, SnowSettlesFromTheGroundLineUpward)
{
    init_flakes();
    for (int frame = 0; frame < 1000; ++frame) {
        draw_flakes();
        for (int offset = 161 * 320; offset < 64000; ++offset) {
            ASSERT_EQ(pixel_at(offset), 0) << "frame " << frame << " offset " << offset;
        }
        erase_flakes();
        move_flakes();
        for (const flake& f : flakes) {
            ASSERT_LE(f.x, 398);
            ASSERT_LE(f.y, 157);
        }
    }
    int ground = 0;
    int highest_row = 200;
    for (int offset = 0; offset < 64000; ++offset) {
        if (pixel_at(offset) == 0) continue;
        highest_row = std::min(highest_row, offset / 320);
        ground += offset / 320 >= 157;
    }
    EXPECT_GE(ground, 100);
    EXPECT_LT(highest_row, 157) << "the drifts grow upward";
}

}  // namespace
