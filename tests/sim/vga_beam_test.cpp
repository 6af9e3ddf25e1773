#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "vga_rig.h"

namespace sim::test {
namespace {

constexpr picoseconds margin = 50'000;  // 50 ns either side of an edge

class VgaBeam : public ::testing::Test {
protected:
    void SetUp() override { rig.vga.load_registers(mode13h_registers); }
    // Time of line (of the frame that begins at t = 0) plus dots, in mode 13h.
    static picoseconds at(int frame, int line, int dots = 0)
    {
        return std::llround((frame * total_lines + line) * line_13h + dots * line_13h / 800);
    }
    std::uint8_t status_at(picoseconds t)
    {
        rig.clock.now = t;
        return rig.in(0x3DA) & 0x09;
    }
    VgaRig rig;
};

TEST_F(VgaBeam, StatusEdgesFollowDisplayEnableAndRetrace)
{
    struct Case {
        int line;
        int dots;
        picoseconds offset;
        std::uint8_t status;
    };
    const Case cases[] = {
        {0, 0, margin, 0x00},     {0, 640, -margin, 0x00}, {0, 640, margin, 0x01},
        {1, 0, -margin, 0x01},    {1, 0, margin, 0x00},    {399, 639, 0, 0x00},
        {399, 640, margin, 0x01}, {400, 0, margin, 0x01},  {411, 799, 0, 0x01},
        {412, 0, margin, 0x09},   {413, 799, 0, 0x09},     {414, 0, margin, 0x01},
        {448, 799, 0, 0x01},      {449, 0, margin, 0x00},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(status_at(at(0, c.line, c.dots) + c.offset), c.status)
            << "line " << c.line << " dot " << c.dots;
    }
}

TEST_F(VgaBeam, FramePeriodFromRegistersAndDotClock)
{
    const picoseconds first = rig.vga.next_retrace_start(0);
    EXPECT_NEAR(static_cast<double>(first), static_cast<double>(at(0, retrace_line)), 1.0);
    const picoseconds period = rig.vga.next_retrace_start(first) - first;
    EXPECT_NEAR(1e12 / static_cast<double>(period), 70.086, 0.001);
    EXPECT_EQ(rig.vga.next_retrace_start(first - 1), first);

    rig.out(0x3C4, 0x01);
    rig.out(0x3C5, 0x09);  // half the dot clock: every line twice as long
    const picoseconds slow_first = rig.vga.next_retrace_start(first);
    const picoseconds slow_period = rig.vga.next_retrace_start(slow_first) - slow_first;
    EXPECT_NEAR(static_cast<double>(slow_period), 2 * total_lines * line_13h, 2.0);

    rig.vga.load_registers(mode03h_registers);  // 9-dot characters at 28.322 MHz
    const picoseconds text_first = rig.vga.next_retrace_start(0);
    const picoseconds text_period = rig.vga.next_retrace_start(text_first) - text_first;
    EXPECT_NEAR(static_cast<double>(text_period), 449 * line_03h, 1.0);
}

// Bits 8 and 9 of the vertical total, display end and retrace start come from their own bits
// of the overflow register (07h): 0 and 5, 1 and 6, 2 and 7.
TEST_F(VgaBeam, VerticalTimingsTakeTheirOwnOverflowBits)
{
    struct Case {
        std::uint8_t overflow;
        int total;    // lines a frame
        int display;  // lines shown
        int retrace;  // its first line
    };
    // The low bytes as in mode 13h: total BFh (+ 2), display end 8Fh (+ 1), retrace 9Ch.
    const Case cases[] = {
        {0x1F, 0x1BF + 2, 0x190, 0x19C},  // mode 13h's own
        {0x1D, 0x1BF + 2, 0x090, 0x19C},  // display end bit 8 clear
        {0x1B, 0x1BF + 2, 0x190, 0x09C},  // retrace start bit 8 clear
        {0x3F, 0x3BF + 2, 0x190, 0x19C},  // total bit 9 set
        {0x3A, 0x2BF + 2, 0x190, 0x09C},  // total bit 9 without bit 8, retrace bit 8 clear
        {0xBF, 0x3BF + 2, 0x190, 0x39C},  // retrace start bit 9 set
        {0x7F, 0x3BF + 2, 0x390, 0x19C},  // display end bit 9 set
        {0x9F, 0x1BF + 2, 0x190, 0x1C0},  // retrace start past the frame: its last line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.overflow));
        rig.crtc(0x11, 0x0E);  // registers 00h-07h unlocked
        rig.crtc(0x07, c.overflow);
        const picoseconds first = rig.vga.next_retrace_start(rig.clock.now);
        const picoseconds period = rig.vga.next_retrace_start(first) - first;
        EXPECT_NEAR(static_cast<double>(period), c.total * line_13h, 2.0);
        EXPECT_EQ(status_at(first + margin) & 0x08, 0x08) << "the retrace shows";
        // The next frame's line 0 comes total - retrace lines after the retrace began.
        const double line0 = static_cast<double>(first) + (c.total - c.retrace) * line_13h;
        auto status_on_line = [&](int line) {
            return status_at(std::llround(line0 + line * line_13h) + margin) & 0x01;
        };
        EXPECT_EQ(status_on_line(0), 0x00) << "the retrace's place";
        EXPECT_EQ(status_on_line(c.display - 1), 0x00);
        EXPECT_EQ(status_on_line(c.display), 0x01) << "the display's end";
    }
}

TEST_F(VgaBeam, LongWaitLandsWhereSteppingWould)
{
    const picoseconds t = 3 * ps_per_second + 123'456'789;
    const picoseconds predicted = rig.vga.next_retrace_start(t);
    rig.clock.now = t;
    while ((rig.in(0x3DA) & 0x08) == 0) rig.clock.now += ps_per_us;
    EXPECT_GE(rig.clock.now, predicted);
    EXPECT_LT(rig.clock.now - ps_per_us, predicted);
    // and the retrace lasts two lines
    const picoseconds rise = rig.clock.now;
    while (rig.in(0x3DA) & 0x08) rig.clock.now += ps_per_us;
    EXPECT_NEAR(static_cast<double>(rig.clock.now - rise), 2 * line_13h, ps_per_us);

    // It counts the frames it passes as stepping does (the text cursor blinks by them), from
    // any line of the frame to the last; the last frame finished shows what the memory holds,
    // and the beam goes on from where stepping has it, edge for edge.
    for (int line = 0; line < total_lines; line += 32) {
        SCOPED_TRACE(line);
        VgaRig long_wait, stepped;
        for (VgaRig* r : {&long_wait, &stepped}) {
            r->bios.set_mode(0x13);
            r->vga.write_memory(320 * 100, 15);
            r->go(at(0, line));
        }
        const picoseconds end = at(220, line, 5);
        long_wait.vga.set_rendering(true);
        long_wait.go(end);
        while (stepped.clock.now + ps_per_ms < end) {
            // Only the last frames matter to the picture.
            if (end - stepped.clock.now < 5 * ps_per_second / 70) stepped.vga.set_rendering(true);
            stepped.go(stepped.clock.now + ps_per_ms);
        }
        stepped.go(end);
        EXPECT_EQ(long_wait.vga.frame_count(), stepped.vga.frame_count());
        EXPECT_EQ(long_wait.vga.frame().pixels, stepped.vga.frame().pixels);
        for (picoseconds moment = end; moment < end + ps_per_second / 70;) {
            const picoseconds edge = stepped.vga.next_status_change(moment);
            ASSERT_EQ(long_wait.vga.next_status_change(moment), edge);
            long_wait.go(edge);
            stepped.go(edge);
            ASSERT_EQ(long_wait.in(0x3DA) & 0x09, stepped.in(0x3DA) & 0x09) << "at " << edge;
            moment = edge;
        }
    }
}

TEST_F(VgaBeam, NextStatusChangeFindsEveryEdgeAndNothingBetween)
{
    // Per frame: 400 display lines fall and rise, then the retrace starts and ends.
    picoseconds t = at(0, 0, 10);
    int changes = 0;
    for (;;) {
        const picoseconds next = rig.vga.next_status_change(t);
        ASSERT_GT(next, t);
        if (next > at(2, 0, 10)) break;
        const std::uint8_t before = status_at((t + next) / 2);
        ASSERT_EQ(status_at(next - 1), before) << "a change between " << t << " and " << next;
        ASSERT_NE(status_at(next), before) << "no change at " << next;
        t = next;
        ++changes;
    }
    EXPECT_EQ(changes, 2 * (2 * 400 + 2));
    EXPECT_EQ(rig.vga.next_status_change(at(5, 420)), at(6, 0));
}

// A frame made shorter than the line the beam is on ends with that line: the next is line 0.
TEST_F(VgaBeam, ShorterFramePastTheBeamEndsWithItsLine)
{
    rig.go(at(0, 440, 10));
    rig.crtc(0x11, 0x0E);  // registers 00h-07h unlocked
    rig.crtc(0x06, 0xA2);  // 420 lines
    const picoseconds line0 = at(0, 441);
    EXPECT_EQ(status_at(line0 - margin) & 0x01, 0x01);
    EXPECT_EQ(status_at(line0 + margin), 0x00) << "line 0 shows";
    EXPECT_NEAR(static_cast<double>(rig.vga.next_retrace_start(line0)),
                static_cast<double>(line0) + retrace_line * line_13h, 2.0);
}

// A change of the vertical timing holds on the beam's own line at once, not from the next one.
TEST_F(VgaBeam, TimingChangeHoldsOnTheBeamsOwnLine)
{
    struct Case {
        std::uint8_t index;
        std::uint8_t value;
        std::uint8_t status;  // on line 300 just after its start
        const char* what;
    };
    const Case cases[] = {
        {0x12, 0x2B, 0x01, "display end 12Bh: the picture ends above the beam"},
        {0x10, 0x2C, 0x08, "retrace start 12Ch: the retrace begins on the beam's line"},
    };
    for (const Case& c : cases) {
        VgaRig r;
        r.vga.load_registers(mode13h_registers);
        r.go(at(0, 300, 10));
        r.crtc(c.index, c.value);
        EXPECT_EQ(r.in(0x3DA) & 0x09, c.status) << c.what;
    }
}

TEST_F(VgaBeam, DotClockChangeKeepsTheBeamRunning)
{
    rig.clock.now = at(0, 100, 100);
    rig.out(0x3C2, 0x67);                   // 28.322 MHz
    EXPECT_EQ(rig.in(0x3DA) & 0x09, 0x00);  // still in line 100's display
    const picoseconds next = rig.vga.next_retrace_start(rig.clock.now);
    const double lines_left = static_cast<double>(next - at(0, 100)) / (800e12 / 28.322e6);
    EXPECT_NEAR(lines_left, retrace_line - 100, 0.01);

    // The stepped beam meets every edge of the new timing to the picosecond: a twin changed
    // at the same moment and left there works each one out from the line arithmetic alone.
    {
        VgaRig stepped, twin;
        for (VgaRig* r : {&stepped, &twin}) {
            r->vga.load_registers(mode13h_registers);
            r->go(at(0, 100, 100));
            r->out(0x3C2, 0x67);
        }
        const picoseconds end = at(3, 0);
        for (picoseconds t = stepped.clock.now; t < end;) {
            const picoseconds edge = twin.vga.next_status_change(t);
            ASSERT_EQ(stepped.vga.next_status_change(t), edge) << "after " << t;
            stepped.go(edge);
            t = edge;
        }
    }

    // Below the picture, the next change (the retrace) is foreseen in the new timing too, as
    // a polling loop's fast-forward needs.
    rig.go(rig.vga.next_retrace_start(rig.clock.now) - 5 * ps_per_us);
    rig.go(rig.clock.now + std::llround(440 * 800e12 / 28.322e6));  // line 405 of the next frame
    rig.out(0x3C2, 0x63);                                           // 25.175 MHz again
    const picoseconds foreseen = rig.vga.next_status_change(rig.clock.now);
    const std::uint8_t before = rig.in(0x3DA) & 0x09;
    while ((rig.in(0x3DA) & 0x09) == before) rig.clock.now += ps_per_us;
    EXPECT_GE(rig.clock.now, foreseen);
    EXPECT_LT(rig.clock.now - ps_per_us, foreseen);
}

TEST_F(VgaBeam, StartAddressLatchedAtRetraceStart)
{
    rig.go(at(0, 300));
    rig.crtc(0x0C, 0x12);
    rig.crtc(0x0D, 0x34);
    rig.go(at(0, retrace_line) - margin);
    EXPECT_EQ(rig.vga.latched_start_address(), 0x0000);
    rig.go(at(0, retrace_line) + margin);
    EXPECT_EQ(rig.vga.latched_start_address(), 0x1234);

    rig.crtc(0x0D, 0x00);  // during the retrace: waits for the next one
    rig.go(at(1, 100));
    EXPECT_EQ(rig.vga.latched_start_address(), 0x1234);
    rig.go(at(1, retrace_line) + margin);
    EXPECT_EQ(rig.vga.latched_start_address(), 0x1200);
}

// Every frame takes its size and the row scan of its first line afresh from the registers, as
// they stand at its line 0, whatever the frame before it ended on.
TEST_F(VgaBeam, EachFrameTakesItsSizeAndFirstRowScanAfresh)
{
    struct Case {
        std::uint8_t max_scan;     // CRTC 09h
        std::uint8_t preset;       // CRTC 08h
        std::uint8_t display_end;  // CRTC 12h, bit 8 set in the overflow
        int height;
        bool lines_show_row_0[3];  // lines 0, 1 and 2
    };
    const Case cases[] = {
        {0x41, 0x00, 0x8F, 400, {true, true, false}},   // mode 13h: two lines a row
        {0x41, 0x01, 0x8F, 400, {true, false, false}},  // begun on the row's second line
        {0x41, 0x00, 0x8E, 399, {true, true, false}},   // an odd count ends mid-row
        {0xC0, 0x00, 0x8E, 399, {true, true, false}},   // double-scanned, ends on a first scan
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "09h " << int{c.max_scan} << " 08h " << int{c.preset}
                                          << " 12h " << int{c.display_end});
        VgaRig r;
        r.bios.set_mode(0x13);
        r.vga.write_memory(0, 15);  // row 0 white at its left, row 1 black
        r.rendered_frame();         // a whole 640 x 400 frame first
        r.crtc(0x09, c.max_scan);
        r.crtc(0x08, c.preset);
        r.crtc(0x12, c.display_end);
        for (int frame = 0; frame < 2; ++frame) {
            r.to_retrace();
            const Frame& f = r.vga.frame();
            ASSERT_EQ(f.width, 640);
            ASSERT_EQ(f.height, c.height);
            for (int y = 0; y < 3; ++y) {
                EXPECT_EQ(pixel(f, 0, y) == 0xFFFFFF, c.lines_show_row_0[y])
                    << "frame " << frame << " line " << y;
            }
        }
    }
}

// The last frame scanned out whole stays the frame until another one is.
TEST_F(VgaBeam, FrameStaysWhileNoneIsScannedOut)
{
    rig.bios.set_mode(0x13);
    rig.vga.write_memory(0, 15);
    const Frame& shown = rig.rendered_frame();
    const std::uint64_t number = shown.number;
    const std::vector<std::uint32_t> pixels = shown.pixels;
    rig.vga.set_rendering(false);
    rig.to_retrace();
    rig.to_retrace();
    EXPECT_EQ(rig.vga.frame().number, number);
    EXPECT_EQ(rig.vga.frame().pixels, pixels);
}

// The line arithmetic as it was before it became one division (a first guess that never
// passes the answer, then steps), for lines counted from an anchor at 0 on line 0.
struct SteppedLines {
    std::int64_t line_dots;
    std::int64_t clock_hz;
    std::int64_t display_dots;

    picoseconds start(std::int64_t k) const
    {
        const std::int64_t whole = line_dots * ps_per_second / clock_hz;
        const std::int64_t remainder = line_dots * ps_per_second % clock_hz;
        return k * whole + k * remainder / clock_hz;
    }
    std::int64_t index_at(picoseconds t) const
    {
        std::int64_t k = t / (line_dots * ps_per_second / clock_hz + 1);
        while (start(k + 1) <= t) ++k;
        return k;
    }
    picoseconds next_retrace_start(picoseconds after) const
    {
        const std::int64_t k = index_at(after);
        std::int64_t retrace = k + ((retrace_line - k % total_lines) + total_lines) % total_lines;
        if (start(retrace) <= after) retrace += total_lines;
        return start(retrace);
    }
    // 3DAh's display-disabled and retrace bits: 400 lines shown, the retrace on lines 412-413.
    std::uint8_t status(picoseconds t) const
    {
        const std::int64_t k = index_at(t);
        const std::int64_t line = k % total_lines;
        const bool shown = line < 400 && t < start(k) + display_dots * ps_per_second / clock_hz;
        return (shown ? 0x00 : 0x01) | (line >= retrace_line && line < retrace_line + 2 ? 0x08 : 0);
    }
    // The first line start or display end after `after` at which the status differs.
    picoseconds next_status_change(picoseconds after) const
    {
        for (std::int64_t k = index_at(after);; ++k) {
            for (const picoseconds edge :
                 {start(k), start(k) + display_dots * ps_per_second / clock_hz}) {
                if (edge > after && status(edge) != status(edge - 1)) return edge;
            }
        }
    }
};

TEST(VgaBeamLongRuns, LinesStartWhereTheyDidUpToAThousandHours)
{
    struct Mode {
        const RegisterSet& registers;
        SteppedLines lines;
    };
    const Mode modes[] = {{mode13h_registers, {800, 25'175'000, 640}},
                          {mode03h_registers, {900, 28'322'000, 720}}};
    const std::int64_t thousand_hours = std::int64_t{1000} * 3600 * 31'500;  // lines
    for (const Mode& mode : modes) {
        // The next status change is foreseen alike with the beam at the moment asked about,
        // behind it, and ahead of it.
        VgaRig rig, behind, ahead;
        for (VgaRig* r : {&rig, &behind, &ahead}) r->vga.load_registers(mode.registers);
        ahead.go(mode.lines.start(thousand_hours + 7));
        EXPECT_EQ(ahead.vga.next_status_change(0), mode.lines.next_status_change(0));
        // Line starts spread over the run, some of them on a whole picosecond, and the
        // picoseconds either side of each.
        std::vector<std::int64_t> lines;
        for (std::int64_t k = 1; k < thousand_hours; k = k * 5 / 4 + 7919) lines.push_back(k);
        const std::int64_t remainder = mode.lines.line_dots * ps_per_second % mode.lines.clock_hz;
        const std::int64_t every = mode.lines.clock_hz / std::gcd(remainder, mode.lines.clock_hz);
        for (std::int64_t k = every; k < thousand_hours; k = k * 3 + every) lines.push_back(k);
        std::sort(lines.begin(), lines.end());
        for (const std::int64_t k : lines) {
            for (const picoseconds offset : {-1, 0, 1}) {
                const picoseconds t = mode.lines.start(k) + offset;
                ASSERT_EQ(rig.vga.next_retrace_start(t), mode.lines.next_retrace_start(t))
                    << "line " << k << offset;
                rig.clock.now = t;
                const int line = static_cast<int>(mode.lines.index_at(t) % total_lines);
                // A line's last picosecond is past its display end.
                const std::uint8_t expected =
                    (line >= 400 || offset < 0 ? 0x01 : 0x00) |
                    (line >= retrace_line && line < retrace_line + 2 ? 0x08 : 0x00);
                ASSERT_EQ(rig.in(0x3DA) & 0x09, expected) << "line " << k << offset;
                const picoseconds change = mode.lines.next_status_change(t);
                for (const VgaRig* r : {&rig, &behind, &ahead}) {
                    ASSERT_EQ(r->vga.next_status_change(t), change) << "line " << k << offset;
                }
            }
        }
    }
}

}  // namespace
}  // namespace sim::test
