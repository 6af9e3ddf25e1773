#include "display/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "display/planar_mode.h"
#include "pc/pc.h"
#include "sim/machine.h"
#include "sim/vga.h"

namespace {

using rgb = std::array<std::uint8_t, 3>;

void set_dac(int entry, rgb value)
{
    port_out8(0x3C8, static_cast<std::uint8_t>(entry));
    for (const std::uint8_t c : value) {
        port_out8(0x3C9, c);
    }
}

rgb saved(int entry)
{
    return {saved_palette[entry * 3], saved_palette[entry * 3 + 1], saved_palette[entry * 3 + 2]};
}

// Each vertical-retrace wait ends on the first read of 3DAh that finds bit 3 set after one
// that found it clear.
int count_retrace_waits(const std::vector<sim::PortAccess>& log)
{
    int waits = 0;
    bool was_clear = false;
    for (const sim::PortAccess& a : log) {
        if (a.port != 0x3DA || a.write) {
            continue;
        }
        const bool in_retrace = (a.value & 0x08) != 0;
        waits += was_clear && in_retrace;
        was_clear = !in_retrace;
    }
    return waits;
}

class Palette : public ::testing::Test {
protected:
    sim::Machine m;

    void SetUp() override
    {
        set_planar_mode();
        capture_palette();
    }
};

TEST_F(Palette, CaptureKeepsTheModeSetsDefaultPalette)
{
    for (int e = 0; e < 256; ++e) {
        EXPECT_EQ(saved(e), m.vga().dac_entry(e)) << e;
    }
    EXPECT_EQ(saved(0), (rgb{0, 0, 0}));
    EXPECT_EQ(saved(15), (rgb{63, 63, 63}));
    EXPECT_EQ(saved(6), (rgb{42, 21, 0}));
}

TEST_F(Palette, BlackThenFadeInRestoresEveryEntryExactly)
{
    black_palette();
    for (int e = 0; e < 256; ++e) {
        ASSERT_EQ(m.vga().dac_entry(e), (rgb{0, 0, 0})) << e;
    }
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    fade_in();
    m.set_port_log(nullptr);
    for (int e = 0; e < 256; ++e) {
        EXPECT_EQ(m.vga().dac_entry(e), saved(e)) << e;
    }
    EXPECT_EQ(count_retrace_waits(log), 128);
}

TEST_F(Palette, FadeInOnlyRaisesComponentsBelowTheirSavedValue)
{
    black_palette();
    set_dac(15, {63, 40, 0});  // saved (63, 63, 63)
    set_dac(1, {10, 0, 30});   // saved (0, 0, 42): above, equal, below
    fade_in();
    EXPECT_EQ(m.vga().dac_entry(15), (rgb{63, 63, 63}));
    EXPECT_EQ(m.vga().dac_entry(1), (rgb{10, 0, 42}));
    ASSERT_EQ(saved(1), (rgb{0, 0, 42}));
}

TEST_F(Palette, FadeOutTakesSixtyStepsDown)
{
    set_dac(1, {63, 60, 0});
    set_dac(2, {62, 1, 61});
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    fade_out();
    m.set_port_log(nullptr);
    EXPECT_EQ(m.vga().dac_entry(1), (rgb{3, 0, 0}));
    EXPECT_EQ(m.vga().dac_entry(2), (rgb{2, 0, 1}));
    EXPECT_EQ(m.vga().dac_entry(15), (rgb{3, 3, 3}));
    EXPECT_EQ(m.vga().dac_entry(0), (rgb{0, 0, 0}));
    EXPECT_EQ(count_retrace_waits(log), 120);

    // Every entry read and written afresh, from 255 down.
    std::vector<std::uint16_t> first_step_reads;
    for (const sim::PortAccess& a : log) {
        if (a.port == 0x3DA) {
            break;
        }
        if (a.port == 0x3C7) {
            first_step_reads.push_back(a.value);
        }
    }
    ASSERT_EQ(first_step_reads.size(), 256u);
    EXPECT_EQ(first_step_reads.front(), 255);
    EXPECT_EQ(first_step_reads.back(), 0);
}

// The DAC accesses of one pass over the entries, up to the first retrace wait, as
// (port, the entry for an index write or else 0, write) triples.
std::vector<std::array<int, 3>> first_pass(const std::vector<sim::PortAccess>& log)
{
    std::vector<std::array<int, 3>> pass;
    for (const sim::PortAccess& a : log) {
        if (a.port == 0x3DA) break;
        pass.push_back({a.port, a.port == 0x3C9 ? 0 : a.value, a.write});
    }
    return pass;
}

// What one entry's accesses must be: the read index and three reads, the write index and
// three writes, either part alone where the operation only reads or only writes.
void expect_entry(std::vector<std::array<int, 3>>& expected, int entry, bool reads, bool writes)
{
    if (reads) {
        expected.push_back({0x3C7, entry, true});
        for (int c = 0; c < 3; ++c) expected.push_back({0x3C9, 0, false});
    }
    if (writes) {
        expected.push_back({0x3C8, entry, true});
        for (int c = 0; c < 3; ++c) expected.push_back({0x3C9, 0, true});
    }
}

TEST_F(Palette, EveryEntryIsAddressedAfreshInItsOrder)
{
    struct pass_case {
        const char* name;
        void (*operation)();
        bool downwards;
        bool reads;
        bool writes;
    };
    const pass_case cases[] = {
        {"capture", capture_palette, false, true, false},
        {"black", black_palette, false, false, true},
        {"fade in", fade_in, false, true, true},
        {"fade out", fade_out, true, true, true},
    };
    for (const pass_case& c : cases) {
        std::vector<sim::PortAccess> log;
        m.set_port_log(&log);
        c.operation();
        m.set_port_log(nullptr);
        std::vector<std::array<int, 3>> expected;
        for (int i = 0; i < 256; ++i) {
            expect_entry(expected, c.downwards ? 255 - i : i, c.reads, c.writes);
        }
        EXPECT_EQ(first_pass(log), expected) << c.name;
    }
}

TEST_F(Palette, FadeOutOverTheTextScreenChangesOnlyTheDac)
{
    video_set_mode(0x03);
    far_poke8(0xB800, 0, 'Z');
    far_poke8(0xB800, 1, 0x1F);
    fade_out();
    EXPECT_EQ(far_peek8(0xB800, 0), 'Z');
    EXPECT_EQ(far_peek8(0xB800, 1), 0x1F);
    for (int e = 0; e < 256; ++e) {
        const rgb v = m.vga().dac_entry(e);
        EXPECT_LE(v[0], 3);
        EXPECT_LE(v[1], 3);
        EXPECT_LE(v[2], 3);
    }
}

}  // namespace
