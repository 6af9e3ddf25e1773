#include "snow/sweep.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "common/retrace.h"
#include "pc/pc.h"
#include "sim/clock.h"
#include "sim/machine.h"
#include "sim/vga.h"

namespace {

using sim::picoseconds;

// 800 dots at 25.175 MHz.
constexpr picoseconds scan_line = 31'777'557;
constexpr picoseconds slack = 2 * sim::ps_per_us;

struct BandValue {
    std::array<int, 3> rgb;
    std::vector<picoseconds> wait_ends;  // when each display-enable wait after it returned
};

// Reads a sweep back from the bus: groups of four DAC writes (index 0, red, green, blue), each
// followed by polls of 3DAh that must form whole display-enable waits (bit 0 set for a while,
// then clear, then set again).
std::vector<BandValue> read_band(const std::vector<sim::PortAccess>& log)
{
    std::vector<BandValue> band;
    std::size_t i = 0;
    while (i < log.size()) {
        if (i + 4 > log.size()) {
            ADD_FAILURE() << "a DAC write cut short at access " << i;
            return band;
        }
        EXPECT_TRUE(log[i].write && log[i].port == 0x3C8 && log[i].value == 0) << "access " << i;
        BandValue value;
        for (int c = 0; c < 3; ++c) {
            const sim::PortAccess& a = log[i + 1 + c];
            EXPECT_TRUE(a.write && a.port == 0x3C9) << "access " << i + 1 + c;
            value.rgb[c] = a.value;
        }
        i += 4;
        while (i < log.size() && !log[i].write) {
            EXPECT_EQ(log[i].port, 0x3DA) << "access " << i;
            while (i < log.size() && !log[i].write && (log[i].value & 1)) ++i;
            EXPECT_TRUE(i < log.size() && !log[i].write) << "a wait that never saw display";
            while (i < log.size() && !log[i].write && !(log[i].value & 1)) ++i;
            if (i == log.size() || log[i].write) {
                ADD_FAILURE() << "a wait that never saw blanking again";
                break;
            }
            value.wait_ends.push_back(log[i].time);
            ++i;
        }
        band.push_back(value);
    }
    return band;
}

class SweepTest : public ::testing::Test {
protected:
    void SetUp() override { video_set_mode(0x13); }

    std::vector<BandValue> sweep(int level, int tint)
    {
        sweep_level = static_cast<std::int16_t>(level);
        sweep_tint = static_cast<std::uint16_t>(tint);
        log.clear();
        m.set_port_log(&log);
        sweep_background();
        m.set_port_log(nullptr);
        return read_band(log);
    }

    sim::Machine m;
    std::vector<sim::PortAccess> log;
};

TEST_F(SweepTest, DozaRampIsGreyFourTimesTheEntry)
{
    set_doza_ramp();
    using rgb = std::array<std::uint8_t, 3>;
    EXPECT_EQ(m.vga().dac_entry(0), (rgb{0, 0, 0}));
    for (std::uint8_t i = 1; i <= 15; ++i) {
        const auto v = static_cast<std::uint8_t>(4 * i);
        EXPECT_EQ(m.vga().dac_entry(i), (rgb{v, v, v})) << "entry " << int(i);
    }
    EXPECT_EQ(m.vga().dac_entry(17), (rgb{5, 5, 5})) << "the mode's own entries stay";
    EXPECT_EQ(m.vga().dac_entry(40), (rgb{63, 0, 0}));
}

struct Sweep {
    int level;
    int tint;
};

void PrintTo(const Sweep& s, std::ostream* os)
{
    *os << "level " << s.level << " tint " << s.tint;
}

class SweepBandTest : public SweepTest, public ::testing::WithParamInterface<Sweep> {};

TEST_P(SweepBandTest, ClimbsToThePeakAndBackHoldingEachValueForThreeWaits)
{
    const auto [level, tint] = GetParam();
    const std::vector<BandValue> band = sweep(level, tint);
    ASSERT_EQ(band.size(), 2u * (level + 1) + 1);
    for (std::size_t j = 0; j + 1 < band.size(); ++j) {
        const int v = j <= std::size_t(level) ? int(j) : 2 * level + 1 - int(j);
        const std::array<int, 3> expected = {tint == 0 ? 0 : v, tint == 1 ? 0 : v, v};
        EXPECT_EQ(band[j].rgb, expected) << "value " << j;
        EXPECT_EQ(band[j].wait_ends.size(), 3u) << "value " << j;
    }
    EXPECT_EQ(band.back().rgb, (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(band.back().wait_ends.empty()) << "nothing after entry 0 is black again";
    EXPECT_EQ(m.vga().dac_entry(0), (std::array<std::uint8_t, 3>{0, 0, 0}));
    EXPECT_TRUE(m.interrupts_enabled());
}

INSTANTIATE_TEST_SUITE_P(LevelsAndTints, SweepBandTest,
                         ::testing::Values(Sweep{0, 0}, Sweep{1, 0}, Sweep{2, 1}, Sweep{62, 1},
                                           Sweep{63, 0}, Sweep{63, 1}));

// Started in the vertical blanking, the first wait lasts until the end of the first displayed
// line; from then on each wait is one scan line, so every value holds for three lines.
TEST_F(SweepTest, BandStartsAtTheFirstDisplayedLineAndStepsLineByLine)
{
    wait_vertical_retrace();
    const picoseconds retrace = m.now();
    const std::vector<BandValue> band = sweep(63, 0);
    ASSERT_EQ(band.size(), 129u);
    std::vector<picoseconds> ends;
    for (const BandValue& v : band) ends.insert(ends.end(), v.wait_ends.begin(), v.wait_ends.end());
    ASSERT_EQ(ends.size(), 384u);
    // From the start of retrace (line 412 or 413) to the end of line 0 of the next frame.
    EXPECT_GT(ends[0] - retrace, 35 * scan_line);
    EXPECT_LT(ends[0] - retrace, 38 * scan_line);
    for (std::size_t k = 1; k < ends.size(); ++k) {
        EXPECT_NEAR(double(ends[k] - ends[k - 1]), double(scan_line), double(slack)) << k;
    }
}

TEST_F(SweepTest, StartedMidScreenTheFirstWaitEndsWithinALine)
{
    wait_vertical_retrace();
    for (int i = 0; i < 100; ++i) wait_blanking_start();
    const picoseconds start = m.now();
    const std::vector<BandValue> band = sweep(0, 0);
    ASSERT_EQ(band.size(), 3u);
    EXPECT_LT(band[0].wait_ends[0] - start, scan_line + slack);
}

// A timer tick that falls in a sweep is taken right after entry 0 is black again.
picoseconds tick_time[16];
int ticks;
void count_tick()
{
    if (ticks < 16) tick_time[ticks] = sim::Machine::current().now();
    ++ticks;
}

TEST_F(SweepTest, TimerTicksWaitUntilTheSweepEnds)
{
    ticks = 0;
    dos_set_vector(0x1C, handler_vector(count_tick));
    std::vector<std::pair<picoseconds, picoseconds>> sweeps;
    sweep_level = 63;
    m.set_port_log(&log);
    while (m.now() < 300 * sim::ps_per_ms) {
        log.clear();
        sweep_background();
        sweeps.emplace_back(log.front().time, log.back().time);
    }
    m.set_port_log(nullptr);
    ASSERT_GE(ticks, 4);
    for (int t = 0; t < std::min(ticks, 16); ++t) {
        for (const auto& [first, last] : sweeps) {
            EXPECT_FALSE(tick_time[t] > first && tick_time[t] < last) << "tick " << t;
        }
    }
}

}  // namespace
