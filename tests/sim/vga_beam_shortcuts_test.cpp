// The beam's shortcuts: passing many lines in one step when nothing is scanned out, and telling
// a poll when its read can next change from what the read gave. Each must agree with the long
// way round.
#include <gtest/gtest.h>

#include <cstdint>

#include "vga_rig.h"

namespace sim::test {
namespace {

// Both rigs in the same state; one is brought to each moment in one go, the other in 1 us
// steps (always under a line, so it steps line by line).
struct Pair {
    VgaRig jumped;
    VgaRig stepped;

    Pair(const RegisterSet& mode, bool rendering)
    {
        for (VgaRig* r : {&jumped, &stepped}) {
            r->vga.load_registers(mode);
            for (std::uint32_t offset = 0; offset < 0x10000; ++offset) {
                for (int plane = 0; plane < 4; ++plane)
                    r->vga.set_plane_byte(plane, static_cast<std::uint16_t>(offset),
                                          static_cast<std::uint8_t>(offset * 7 + plane * 53));
            }
            r->vga.set_rendering(rendering);
        }
    }
    void go(picoseconds t)
    {
        jumped.go(t);
        while (stepped.clock.now + ps_per_us < t) stepped.go(stepped.clock.now + ps_per_us);
        stepped.go(t);
    }
    void set_start_address(std::uint16_t address)
    {
        for (VgaRig* r : {&jumped, &stepped}) {
            r->crtc(0x0C, static_cast<std::uint8_t>(address >> 8));
            r->crtc(0x0D, static_cast<std::uint8_t>(address));
        }
    }
};

TEST(VgaBeamJumps, PassingLinesAtOnceEndsWhereSteppingDoes)
{
    struct Case {
        const char* name;
        const RegisterSet& mode;
        bool rendering;
    };
    const Case cases[] = {
        {"13h", mode13h_registers, false},
        {"13h rendering", mode13h_registers, true},
        {"03h", mode03h_registers, false},
        {"03h rendering", mode03h_registers, true},
    };
    const picoseconds frame = std::llround(total_lines * line_13h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pair pair(c.mode, c.rendering);
        std::uint32_t seed = 12345;
        const auto next_random = [&seed](std::uint32_t below) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % below;
        };
        picoseconds t = 0;
        for (int jump = 0; jump < 60; ++jump) {
            // Mostly under a frame and a half; half of them land on a picosecond either side
            // of a status edge, or on it. Unrendered, now and then past the long-wait bound too
            // (rendering, that renders fewer frames on purpose).
            const bool long_wait = !c.rendering && jump % 15 == 14;
            const picoseconds length = long_wait ? 4 * frame + picoseconds{next_random(1u << 30)}
                                                 : picoseconds{next_random(1u << 23)} * 2'600;
            t += length;
            if (jump % 2 == 1) {
                // On a display line the edge after the next is the next line's start.
                const Vga& v = pair.jumped.vga;
                const picoseconds edge = jump % 4 == 1
                                             ? v.next_status_change(t)
                                             : v.next_status_change(v.next_status_change(t));
                t = edge + (jump / 4) % 3 - 1;
            }
            pair.go(t);
            SCOPED_TRACE(jump);
            const Vga& a = pair.jumped.vga;
            const Vga& b = pair.stepped.vga;
            ASSERT_EQ(pair.jumped.in(0x3DA), pair.stepped.in(0x3DA));
            ASSERT_EQ(a.frame_count(), b.frame_count());
            ASSERT_EQ(a.latched_start_address(), b.latched_start_address());
            ASSERT_EQ(a.next_status_change(t), b.next_status_change(t));
            ASSERT_EQ(a.next_retrace_start(t), b.next_retrace_start(t));
            ASSERT_EQ(a.frame().number, b.frame().number);
            ASSERT_EQ(a.frame().pixels, b.frame().pixels);
            if (jump % 3 == 0) pair.set_start_address(static_cast<std::uint16_t>(jump * 80));
        }
        if (c.rendering) {
            EXPECT_GT(pair.jumped.vga.frame().number, 10u) << t / frame;
        }
    }
}

// A few lines ahead, to a picosecond either side of a line's start: where one step, a few or
// one jump must each stop exactly.
TEST(VgaBeamJumps, ShortHopsEndOnTheRightLine)
{
    Pair pair(mode13h_registers, false);
    pair.go(std::llround(10 * line_13h));
    for (int lines = 1; lines <= 6; ++lines) {
        for (const picoseconds offset : {-1, 0, 1}) {
            SCOPED_TRACE(testing::Message() << lines << " lines " << offset);
            const Vga& v = pair.jumped.vga;
            picoseconds start = pair.jumped.clock.now;
            for (int edge = 0; edge < 2 * lines; ++edge) start = v.next_status_change(start);
            pair.go(start + offset);
            ASSERT_EQ(pair.jumped.in(0x3DA), pair.stepped.in(0x3DA));
            ASSERT_EQ(v.next_status_change(start + offset),
                      pair.stepped.vga.next_status_change(start + offset));
            pair.go(start + 1);  // the next start from just past this one
        }
    }
}

// After every read over a frame and a bit: the modes' own timings give the general answer,
// and a retrace inside the picture (where every line may change at its end) one no later.
TEST(VgaBeamAfterRead, NextChangeFromAReadIsTheGeneralOne)
{
    struct Case {
        const char* name;
        const RegisterSet& mode;
        std::uint8_t retrace_start;  // CRTC 10h, with overflow bits 2 and 7 clear
    };
    const Case cases[] = {{"13h", mode13h_registers, 0},
                          {"03h", mode03h_registers, 0},
                          {"13h, retrace at line 100", mode13h_registers, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VgaRig rig;
        rig.vga.load_registers(c.mode);
        if (c.retrace_start) {
            rig.crtc(0x11, 0x0E);  // registers 00h-07h unlocked
            rig.crtc(0x07, rig.vga.crtc(0x07) & ~0x84);
            rig.crtc(0x10, c.retrace_start);
        }
        const picoseconds end = std::llround(1.2 * total_lines * line_03h);
        for (picoseconds t = 1; t < end; t += 997'001) {
            rig.clock.now = t;
            const std::uint8_t read = rig.in(0x3DA);
            const picoseconds general = rig.vga.next_status_change(t);
            const picoseconds after_read = rig.vga.next_status_change_after(t, read);
            if (c.retrace_start) {
                ASSERT_GT(after_read, t);
                ASSERT_LE(after_read, general) << t;
            } else {
                ASSERT_EQ(after_read, general) << t;
            }
        }
    }
}

}  // namespace
}  // namespace sim::test
