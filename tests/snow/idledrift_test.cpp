#include "snow/idledrift.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "sim/front_end.h"
#include "sim/keyboard.h"
#include "sim/machine.h"
#include "sim/memory.h"
#include "sim/vga.h"

namespace {

constexpr int stopped = 77;

struct DacWrite {
    int entry;
    std::array<int, 3> rgb;
};

// The DAC writes among the port accesses: an index at 3C8h, then red, green, blue at 3C9h.
std::vector<DacWrite> dac_writes(const std::vector<sim::PortAccess>& log)
{
    std::vector<DacWrite> writes;
    for (std::size_t i = 0; i + 3 < log.size(); ++i) {
        if (!log[i].write || log[i].port != 0x3C8) continue;
        DacWrite w{log[i].value, {}};
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(log[i + 1 + c].port, 0x3C9);
            w.rgb[c] = log[i + 1 + c].value;
        }
        writes.push_back(w);
        i += 3;
    }
    return writes;
}

// Runs the program and calls look(frame number, port accesses since the last frame, picture) at
// every frame, 1 first, until it has seen the last one.
class ProgramRun : public sim::FrontEnd {
public:
    using Look = std::function<void(int, const std::vector<sim::PortAccess>&, const sim::Frame*)>;

    ProgramRun(int last, Look look) : last_(last), look_(std::move(look)) {}

    int go(sim::Machine& m)
    {
        m.set_port_log(&log_);
        const int code = m.run(idledrift_main, *this);
        m.set_port_log(nullptr);
        return code;
    }

    void on_frame(sim::Machine& m, const sim::Frame* frame) override
    {
        ++frame_;
        look_(frame_, log_, frame);
        log_.clear();
        if (frame_ == last_) m.stop(stopped);
    }

private:
    int last_;
    Look look_;
    int frame_ = 0;
    std::vector<sim::PortAccess> log_;
};

int expected_level(int frame)
{
    return 63 - std::abs(63 - (frame - 1) % 126);
}
int expected_tint(int frame)
{
    return (frame - 1) / 126 % 2;
}

// Each frame's log holds the sweep of the frame before: its peak is the level, its dark
// component the tint.
TEST(IdledriftRun, SweepLevelBouncesBetween0And63AndEachReturnTo0FlipsTheTint)
{
    sim::Machine m;
    std::vector<int> levels{-1};
    std::vector<int> tints{-1};
    ProgramRun run(300, [&](int frame, const auto& log, const sim::Frame*) {
        const std::vector<DacWrite> writes = dac_writes(log);
        if (frame == 1) {
            ASSERT_EQ(writes.size(), 15u) << "the doza ramp, and no sweep yet";
            for (int i = 0; i < 15; ++i) {
                EXPECT_EQ(writes[i].entry, i + 1);
                EXPECT_EQ(writes[i].rgb,
                          (std::array<int, 3>{4 * (i + 1), 4 * (i + 1), 4 * (i + 1)}));
            }
            return;
        }
        int peak = 0;
        bool red = false;
        bool green = false;
        for (const DacWrite& w : writes) {
            EXPECT_EQ(w.entry, 0);
            peak = std::max(peak, w.rgb[2]);
            red = red || w.rgb[0] != 0;
            green = green || w.rgb[1] != 0;
        }
        EXPECT_EQ(int(writes.size()), 2 * (peak + 1) + 1) << "frame " << frame;
        EXPECT_FALSE(red && green);
        levels.push_back(peak);
        tints.push_back(red ? 1 : green ? 0 : -1);
        EXPECT_EQ(m.vga().dac_entry(0), (std::array<std::uint8_t, 3>{0, 0, 0}));
        EXPECT_EQ(m.vga().dac_entry(15), (std::array<std::uint8_t, 3>{60, 60, 60}));
    });
    EXPECT_EQ(run.go(m), stopped);
    ASSERT_EQ(levels.size(), 300u);
    for (int f = 1; f < 300; ++f) {
        EXPECT_EQ(levels[f], expected_level(f)) << "sweep of frame " << f;
        if (levels[f] > 0) {
            EXPECT_EQ(tints[f], expected_tint(f)) << "sweep of frame " << f;
        }
    }
    EXPECT_EQ(levels[64], 63);
    EXPECT_EQ(levels[65], 62);
    EXPECT_EQ(levels[127], 0);
}

std::uint32_t rgb8(int r, int g, int b)
{
    auto c = [](int v) { return std::uint32_t((v * 255 + 31) / 63); };
    return c(r) << 16 | c(g) << 8 | c(b);
}

// The background colour that scan line s shows while a band of level L and tint T passes.
std::uint32_t band_colour(int s, int level, int tint)
{
    if (s >= 6 * (level + 1)) return 0;
    const int j = s / 3;
    const int v = j <= level ? j : 2 * level + 1 - j;
    return rgb8(tint == 0 ? 0 : v, tint == 1 ? 0 : v, v);
}

// The picture that ends at frame f shows the sweep of frame f - 1 from its first line on. The
// snow near the ground line is left out; elsewhere nearly all of a line is background.
TEST(IdledriftRun, BandGrowsAndShrinksFromTheTopOfThePicture)
{
    sim::Machine m;
    m.set_rendering(true);
    int checked = 0;
    ProgramRun run(260, [&](int frame, const auto&, const sim::Frame* picture) {
        if (frame < 3 || frame % 7 != 0) return;
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->width, 640);
        ASSERT_EQ(picture->height, 400);
        const int level = expected_level(frame - 1);
        const int tint = expected_tint(frame - 1);
        for (int s = 0; s < 400; ++s) {
            if (s / 2 >= 140 && s / 2 <= 161) continue;
            const std::uint32_t expected = band_colour(s, level, tint);
            int matching = 0;
            for (int x = 0; x < 640; ++x) matching += picture->pixels[s * 640 + x] == expected;
            EXPECT_GE(matching, 600) << "frame " << frame << " level " << level << " line " << s;
        }
        ++checked;
    });
    EXPECT_EQ(run.go(m), stopped);
    EXPECT_GT(checked, 30);
}

std::vector<std::vector<std::uint32_t>> pictures_of_a_run(int last)
{
    sim::Machine m;
    m.set_rendering(true);
    std::vector<std::vector<std::uint32_t>> pictures;
    ProgramRun run(last, [&](int frame, const auto&, const sim::Frame* picture) {
        if (frame % 50 == 0 && picture) pictures.push_back(picture->pixels);
    });
    EXPECT_EQ(run.go(m), stopped);
    return pictures;
}

TEST(IdledriftRun, EveryRunShowsTheSamePictures)
{
    const auto first = pictures_of_a_run(400);
    const auto second = pictures_of_a_run(400);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_TRUE(first == second);
}

std::string text_row(sim::Machine& m, int row)
{
    std::string text;
    for (int column = 0; column < 80; ++column) {
        text += char(m.memory().read8(0xB8000 + (row * 80 + column) * 2));
    }
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

const char* const exit_lines[] = {
    "Idledrift By Doza Rodevu [zuzad] =)",
    "",
    "Son: Look Daddy! Its snowing!",
    "Father: I know son, but whats the point of that loader?",
    "Son: To fill space Daddy!",
    "Father: I knew that.. ",
    "",
};

// Marks the text colour under the power-on cursor, with the blink bit set: the exit texts must
// come out in it without the blink bit, and the mode set clears the rest to 07h.
void mark_cursor_colour(sim::Machine& m)
{
    const cursor_position at = video_get_cursor();
    m.memory().write8(0xB8000 + (at.row * 80 + at.column) * 2 + 1, 0x9E);
}

// A key waiting before the start: one frame, then the exit texts on a cleared text screen, and
// the key is still in the buffer for whatever reads the keyboard next.
TEST(IdledriftExit, KeyWaitingAtStartGivesOneFrameAndTheExitTexts)
{
    sim::Machine m;
    mark_cursor_colour(m);
    m.keyboard().set_script({sim::ScriptedKey{0x2D78}});
    int frames = 0;
    ProgramRun run(1000, [&](int, const auto&, const sim::Frame*) { ++frames; });
    EXPECT_EQ(run.go(m), 0);
    EXPECT_EQ(frames, 1);
    for (int row = 0; row < 25; ++row) {
        const std::string line = row < 7 ? exit_lines[row] : "";
        for (int column = 0; column < 80; ++column) {
            const std::uint32_t cell = 0xB8000 + (row * 80 + column) * 2;
            const bool written = column < int(line.size());
            EXPECT_EQ(m.memory().read8(cell), written ? line[column] : ' ')
                << "row " << row << " column " << column;
            EXPECT_EQ(m.memory().read8(cell + 1), written ? 0x1E : 0x07)
                << "row " << row << " column " << column;
        }
    }
    const cursor_position cursor = video_get_cursor();
    EXPECT_EQ(cursor.row, 7);
    EXPECT_EQ(cursor.column, 0);
    ASSERT_TRUE(m.keyboard().key_waiting());
    EXPECT_EQ(m.keyboard().peek(), 0x2D78);
}

// The first frame shows the field every run starts with (the generator is never seeded), and
// every end, by Ctrl-Break too, gives the interrupt vectors back; three runs in one process.
TEST(IdledriftRun, EachRunStartsWithTheSameFieldAndGivesTheVectorsBack)
{
    const sim::ScriptedKey enders[] = {{0, sim::KeyAction::ctrl_break, sim::from_seconds(0.5)},
                                       {0x2D78, sim::KeyAction::entry, sim::from_seconds(0.5)},
                                       {0, sim::KeyAction::ctrl_break, sim::from_seconds(0.5)}};
    for (const sim::ScriptedKey& ender : enders) {
        SCOPED_TRACE(ender.action == sim::KeyAction::ctrl_break ? "Ctrl-Break" : "a key");
        sim::Machine m;
        m.keyboard().set_script({ender});
        std::vector<far_ptr> before;
        for (int n = 0; n < 256; ++n) before.push_back(m.vector(static_cast<std::uint8_t>(n)));
        int lit = -1;
        bool first_flakes = false;
        ProgramRun run(1000, [&](int frame, const auto&, const sim::Frame*) {
            if (frame != 1) return;
            auto pixel = [&](int x, int y) { return m.memory().read8(0xA0000 + y * 320 + x); };
            lit = 0;
            for (int offset = 0; offset < 64000; ++offset)
                lit += pixel(offset % 320, offset / 320) != 0;
            first_flakes = pixel(0, 4) == 13 && pixel(64, 40) == 11 && pixel(101, 24) == 6;
        });
        EXPECT_EQ(run.go(m), ender.action == sim::KeyAction::ctrl_break ? 255 : 0);
        EXPECT_EQ(lit, 120) << "every flake shows";
        EXPECT_TRUE(first_flakes);
        for (int n = 0; n < 256; ++n) {
            EXPECT_TRUE(m.vector(static_cast<std::uint8_t>(n)) == before[n]) << "vector " << n;
        }
    }
}

TEST(IdledriftExit, CtrlBreakDuringTheEffectEndsAfterTheFirstLine)
{
    sim::Machine m;
    mark_cursor_colour(m);
    m.keyboard().set_script(
        {sim::ScriptedKey{0, sim::KeyAction::ctrl_break, sim::from_seconds(0.5)}});
    int frames = 0;
    ProgramRun run(1000, [&](int, const auto&, const sim::Frame*) { ++frames; });
    EXPECT_EQ(run.go(m), 255);
    EXPECT_GT(frames, 30);
    EXPECT_LT(frames, 40);
    EXPECT_EQ(text_row(m, 0), exit_lines[0]);
    EXPECT_EQ(text_row(m, 1), "^C");
    EXPECT_EQ(m.memory().read8(0xB8000 + 1), 0x1E);
    for (int row = 2; row < 25; ++row) EXPECT_EQ(text_row(m, row), "") << "row " << row;
    const cursor_position cursor = video_get_cursor();
    EXPECT_EQ(cursor.row, 2);
    EXPECT_EQ(cursor.column, 0);
}

}  // namespace
