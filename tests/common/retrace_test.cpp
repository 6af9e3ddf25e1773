#include "common/retrace.h"

#include <gtest/gtest.h>

#include "pc/pc.h"
#include "sim/machine.h"
#include "sim/vga.h"

namespace {

constexpr sim::picoseconds poll_slack = 3 * sim::port_access_cost;

TEST(VerticalRetraceWait, ReturnsAtTheStartOfTheNextRetrace)
{
    sim::Machine m;
    const sim::picoseconds expected = m.vga().next_retrace_start(m.now());
    wait_vertical_retrace();
    EXPECT_GE(m.now(), expected);
    EXPECT_LE(m.now(), expected + poll_slack);
    EXPECT_NE(port_in8(0x3DA) & 0x08, 0);
}

TEST(VerticalRetraceWait, CalledDuringARetraceWaitsForTheNextOne)
{
    sim::Machine m;
    wait_vertical_retrace();
    const sim::picoseconds first = m.now();
    const sim::picoseconds expected = m.vga().next_retrace_start(first);
    wait_vertical_retrace();
    EXPECT_GE(m.now(), expected);
    EXPECT_LE(m.now(), expected + poll_slack);
    // One frame of mode 03h's 70 Hz.
    EXPECT_NEAR(sim::to_seconds(m.now() - first), 1.0 / 70.09, 0.0005);
}

}  // namespace
