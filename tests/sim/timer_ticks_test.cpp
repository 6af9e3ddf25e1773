#include <gtest/gtest.h>

#include <vector>

#include "pc/pc.h"
#include "sim/machine.h"
#include "sim/memory.h"
#include "sim/timer.h"

namespace {

struct TickLog {
    std::vector<sim::picoseconds> times;
    std::vector<bool> interrupts_on;
};
TickLog* tick_log = nullptr;

void record_tick()
{
    sim::Machine& m = sim::Machine::current();
    tick_log->times.push_back(m.now());
    tick_log->interrupts_on.push_back(m.interrupts_enabled());
}

class TimerTicks : public ::testing::Test {
protected:
    TimerTicks()
    {
        tick_log = &log;
        dos_set_vector(0x1C, handler_vector(record_tick));
    }
    ~TimerTicks() override { tick_log = nullptr; }

    sim::Machine m;
    TickLog log;
};

// Figures worked out apart from the code: tick k at floor(k * 65536e12 / 1193182) ps.
TEST_F(TimerTicks, AnHourOfTicksFallsAtTheExactTimesWithoutDrift)
{
    m.wait_until(3600 * sim::ps_per_second);
    ASSERT_EQ(log.times.size(), 65543u);
    EXPECT_EQ(log.times.front(), 54'925'401'154);
    EXPECT_EQ(log.times.back(), 3'599'975'567'851'342);
    // The BIOS's own count in the data area follows.
    EXPECT_EQ(m.memory().read16(0x46C) | m.memory().read16(0x46E) << 16, 65543);
    for (bool on : log.interrupts_on) ASSERT_FALSE(on) << "a handler runs with interrupts disabled";
    EXPECT_TRUE(m.interrupts_enabled());
}

// A day has 1800B0h ticks: the count the data area holds goes back to 0 and flags midnight.
TEST_F(TimerTicks, TheBiosCountWrapsAtMidnight)
{
    auto count = [&] { return m.memory().read16(0x46C) | m.memory().read16(0x46E) << 16; };
    m.memory().write16(0x46C, 0x00AE);
    m.memory().write16(0x46E, 0x0018);
    m.wait_until(sim::Timer::tick_time(1));
    EXPECT_EQ(count(), 0x1800AF);
    EXPECT_EQ(m.memory().read8(0x470), 0);
    m.wait_until(sim::Timer::tick_time(2));
    EXPECT_EQ(count(), 0);
    EXPECT_EQ(m.memory().read8(0x470), 1);
}

TEST_F(TimerTicks, TicksWhileDisabledAreHeldAndTakenOnEnable)
{
    disable_interrupts();
    m.wait_until(sim::Timer::tick_time(3) + 10);  // three ticks fall meanwhile
    EXPECT_TRUE(log.times.empty());
    const sim::picoseconds enabled_at = m.now();
    enable_interrupts();
    // The interrupt controller holds one request, so the three come as one.
    ASSERT_EQ(log.times.size(), 1u);
    EXPECT_EQ(log.times[0], enabled_at);
    EXPECT_FALSE(log.interrupts_on[0]);
    EXPECT_TRUE(m.interrupts_enabled());
    m.wait_until(sim::Timer::tick_time(4));
    ASSERT_EQ(log.times.size(), 2u);
    EXPECT_EQ(log.times[1], sim::Timer::tick_time(4));
}

// The BIOS wait runs with interrupts enabled, whatever the caller had, and gives the flag back.
TEST_F(TimerTicks, TheBiosWaitServesTicksEvenWhenCalledWithInterruptsDisabled)
{
    disable_interrupts();
    bios_wait(200000);
    EXPECT_EQ(log.times.size(), 3u);
    EXPECT_FALSE(m.interrupts_enabled());
}

TEST_F(TimerTicks, APortAccessDeliversTheTickItCrosses)
{
    m.wait_until(sim::Timer::tick_time(1) - sim::port_access_cost / 2);
    port_in8(0x3C8);
    ASSERT_EQ(log.times.size(), 1u);
    EXPECT_EQ(log.times[0], sim::Timer::tick_time(1));
}

}  // namespace
