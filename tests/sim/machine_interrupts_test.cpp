#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/vga_registers.h"
#include "sim/machine.h"
#include "sim/memory.h"
#include "sim/timer.h"
#include "sim/vga.h"

namespace {

int calls = 0;
void count_call()
{
    ++calls;
}
void other_handler() {}

TEST(InterruptVectors, StartAtTheBiosAndMapProgramHandlersBack)
{
    sim::Machine m;
    for (int n : {0x00, 0x10, 0x1B, 0x1C, 0x21, 0xFF}) {
        EXPECT_EQ(dos_get_vector(static_cast<std::uint8_t>(n)).segment, 0xF000) << n;
    }
    // The table is real memory: vector 1Ch at 0000:0070h.
    const far_ptr own = handler_vector(count_call);
    EXPECT_EQ(handler_vector(count_call), own);
    EXPECT_FALSE(handler_vector(other_handler) == own);
    dos_set_vector(0x1C, own);
    EXPECT_EQ(m.memory().read16(0x70), own.offset);
    EXPECT_EQ(m.memory().read16(0x72), own.segment);

    calls = 0;
    m.call_interrupt(0x1C);
    EXPECT_EQ(calls, 1);
    dos_set_vector(0x1C, {0xF000, 0xFF53});
    m.call_interrupt(0x1C);  // the BIOS's own does nothing
    EXPECT_EQ(calls, 1);
}

// A tick handler that spends 10 ms on the bus, often across a retrace.
void busy_handler()
{
    for (int i = 0; i < 10000; ++i) port_out8(0x389, 0);
}

struct FrameWatch : sim::FrontEnd {
    void on_frame(sim::Machine& machine, const sim::Frame*) override
    {
        times.push_back(machine.now());
        if (machine.in_interrupt_handler()) ++inside;
    }
    std::vector<sim::picoseconds> times;
    int inside = 0;
};

void run_one_second()
{
    dos_set_vector(0x1C, handler_vector(busy_handler));
    sim::Machine::current().spend(sim::ps_per_second);
    dos_exit(3);
}

TEST(Frames, ComeAtEveryRetraceButNeverInsideAHandler)
{
    sim::Machine m;
    FrameWatch watch;
    EXPECT_EQ(m.run(run_one_second, watch), 3);
    EXPECT_EQ(watch.inside, 0);
    EXPECT_NEAR(static_cast<double>(watch.times.size()), 70.0, 1.0);
    // A retrace that falls in the busy handler is delivered when it returns: late, but once.
    int late = 0;
    for (std::size_t i = 1; i < watch.times.size(); ++i) {
        if (watch.times[i] - watch.times[i - 1] > 15 * sim::ps_per_ms) ++late;
    }
    EXPECT_GT(late, 0);
}

TEST(Frames, RenderedOnlyWhenAsked)
{
    struct Renderer : sim::FrontEnd {
        void on_frame(sim::Machine& machine, const sim::Frame* frame) override
        {
            got.push_back(frame != nullptr);
            if (got.size() == 3) machine.set_rendering(true);
            if (frame) {
                width = frame->width;
                height = frame->height;
            }
        }
        std::vector<bool> got;
        int width = 0, height = 0;
    } renderer;
    sim::Machine m;
    m.run([] { sim::Machine::current().spend(100 * sim::ps_per_ms); }, renderer);
    ASSERT_GE(renderer.got.size(), 5u);
    EXPECT_FALSE(renderer.got[0] || renderer.got[1] || renderer.got[2]);
    EXPECT_TRUE(renderer.got[3] && renderer.got[4]);
    EXPECT_EQ(renderer.width, 720);
    EXPECT_EQ(renderer.height, 400);
}

// The dot clock halved and then whole again, with map mask writes between: each frame comes at
// the first retrace start of the timing in force, never at one the old timing had due.
std::vector<sim::picoseconds> retimed_expected;
void retime_the_beam()
{
    sim::Machine& m = sim::Machine::current();
    const std::uint8_t clocking = m.vga().sequencer(sequencer_clocking_mode);
    for (std::uint8_t mode : {static_cast<std::uint8_t>(clocking | 0x08), clocking}) {
        m.spend(23 * sim::ps_per_ms);
        port_out8(sequencer_index_port, sequencer_clocking_mode);
        port_out8(sequencer_data_port, mode);
        retimed_expected.push_back(m.vga().next_retrace_start(m.now() - 1));
        for (int i = 0; i < 500; ++i) port_out16(sequencer_index_port, 0x0F02);
        m.spend(45 * sim::ps_per_ms);
    }
}

TEST(Frames, FollowTheBeamWhenItsTimingChanges)
{
    sim::Machine m;
    FrameWatch watch;
    retimed_expected.clear();
    m.run(retime_the_beam, watch);
    ASSERT_EQ(retimed_expected.size(), 2u);
    for (sim::picoseconds expected : retimed_expected) {
        EXPECT_NE(std::find(watch.times.begin(), watch.times.end(), expected), watch.times.end())
            << "no frame at " << expected;
    }
}

TEST(PowerOn, ShowsThePromptWithTheCursorBelowIt)
{
    sim::Machine m({true, ".", "IDLEDRIFT"});
    const char* prompt = "C:\\>IDLEDRIFT";
    for (int i = 0; prompt[i]; ++i)
        EXPECT_EQ(far_peek8(0xB800, static_cast<std::uint16_t>(2 * i)), prompt[i]);
    EXPECT_EQ(video_get_cursor().row, 1);
    EXPECT_EQ(video_get_cursor().column, 0);
    EXPECT_EQ(video_read_attribute(), 0x07);
    EXPECT_EQ(far_peek8(0x40, 0x49), 0x03);

    // A command too long for the line is cut at its end.
    const std::string command(90, 'X');
    sim::Machine long_line({true, ".", command});
    for (std::uint16_t column = 0; column < 82; ++column) {
        const char shown = column < 4 ? "C:\\>"[column] : column < 80 ? 'X' : ' ';
        EXPECT_EQ(far_peek8(0xB800, static_cast<std::uint16_t>(2 * column)), shown) << column;
    }
}

TEST(Bus, PortsCostTheirTimeAndNobodyAnswersWithoutACard)
{
    sim::Machine with_card;
    std::vector<sim::PortAccess> log;
    with_card.set_port_log(&log);
    const sim::picoseconds start = with_card.now();
    port_out16(0x3C4, 0x0F02);
    port_out8(0x388, 0x04);
    EXPECT_EQ(with_card.now() - start, 3 * sim::port_access_cost);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(log[0].wide && log[0].write && log[0].value == 0x0F02 && log[0].time == start);
    EXPECT_EQ(with_card.vga().sequencer(2), 0x0F);
    EXPECT_NE(port_in8(0x388), 0xFF);
    with_card.set_port_log(nullptr);
    // Every address line counts: the devices' ports 400h higher reach nobody.
    port_out16(0x7C4, 0x0102);
    EXPECT_EQ(with_card.vga().sequencer(2), 0x0F);
    EXPECT_EQ(port_in8(0x7DA), 0xFF);
    EXPECT_EQ(port_in8(0x788), 0xFF);

    sim::Machine without({false});
    EXPECT_EQ(without.adlib(), nullptr);
    port_out8(0x388, 0x04);
    EXPECT_EQ(port_in8(0x388), 0xFF);
    EXPECT_EQ(port_in8(0x300), 0xFF);
}

}  // namespace

namespace {

std::vector<sim::picoseconds> handler_port_times;
void timed_handler()
{
    port_out8(0x389, 0);
    handler_port_times.push_back(sim::Machine::current().now());
    port_out8(0x389, 0);
    handler_port_times.push_back(sim::Machine::current().now());
}

// A handler's bus accesses cost what any access costs: the tick it serves is not taken again,
// and the clock does not leap to the next event.
TEST(InterruptHandlers, SpendOnlyTheirOwnAccessesFromTheTick)
{
    sim::Machine m;
    dos_set_vector(0x1C, handler_vector(timed_handler));
    handler_port_times.clear();
    const sim::picoseconds tick = m.timer().next_tick();
    m.wait_until(tick);
    ASSERT_EQ(handler_port_times.size(), 2u);
    EXPECT_EQ(handler_port_times[0], tick + sim::port_access_cost);
    EXPECT_EQ(handler_port_times[1], tick + 2 * sim::port_access_cost);
}

}  // namespace
