#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "pc/pc.h"
#include "sim/keyboard.h"
#include "sim/machine.h"

namespace {

struct Reading {
    sim::picoseconds time;
    std::uint16_t value;
    bool operator==(const Reading&) const = default;
};

void PrintTo(const Reading& r, std::ostream* os)
{
    *os << r.value << "@" << r.time;
}

struct Trace {
    std::vector<Reading> changes;  // every read whose value differs from the read before
    std::vector<sim::picoseconds> ticks;
    std::vector<sim::picoseconds> loop_ends;
    std::size_t reads = 0;
};
Trace* trace = nullptr;

// A tick handler with bus traffic of its own, as a music player has.
void busy_tick()
{
    trace->ticks.push_back(sim::Machine::current().now());
    for (int i = 0; i < 12; ++i) port_out8(0x388, static_cast<std::uint8_t>(i));
}

void wait_retrace()
{
    while (port_in8(0x3DA) & 0x08) {
    }
    while (!(port_in8(0x3DA) & 0x08)) {
    }
}

Trace poll(bool fast_forward, bool with_keys)
{
    Trace result;
    trace = &result;
    sim::Machine m;
    m.set_fast_forward(fast_forward);
    if (with_keys)
        m.keyboard().set_script({{0x1E61, sim::KeyAction::entry, sim::from_seconds(0.0301)}});
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    dos_set_vector(0x1C, handler_vector(busy_tick));
    for (int frame = 0; frame < 12; ++frame) {
        wait_retrace();
        result.loop_ends.push_back(m.now());
        // Display enable toggles every line: poll for a few of its edges too.
        for (int edge = 0; edge < 20; ++edge) {
            const std::uint8_t before = port_in8(0x3DA) & 0x01;
            while ((port_in8(0x3DA) & 0x01) == before) {
            }
        }
        if (with_keys && key_waiting()) key_read();
    }
    std::uint16_t last = 0x100;
    for (const sim::PortAccess& access : log) {
        if (access.write || access.port != 0x3DA) continue;
        ++result.reads;
        if (access.value == last) continue;
        result.changes.push_back({access.time, access.value});
        last = access.value;
    }
    trace = nullptr;
    return result;
}

TEST(FastForward, GivesExactlyTheReadsAndTimesOfStepping)
{
    for (bool keys : {false, true}) {
        const Trace stepped = poll(false, keys);
        const Trace jumped = poll(true, keys);
        ASSERT_GT(stepped.changes.size(), 100u);
        for (std::size_t i = 0; i < std::min(stepped.changes.size(), jumped.changes.size()); ++i)
            ASSERT_EQ(jumped.changes[i], stepped.changes[i])
                << "change " << i << (keys ? " with keys" : "");
        ASSERT_EQ(jumped.changes.size(), stepped.changes.size());
        EXPECT_EQ(jumped.loop_ends, stepped.loop_ends);
        EXPECT_EQ(jumped.ticks, stepped.ticks);
        EXPECT_FALSE(stepped.ticks.empty());
        EXPECT_LT(jumped.reads * 4, stepped.reads) << "the jumps happened";
    }
}

// A poll of 3DAh for each of a table of bit patterns, over a few frames with ticks and keys: the
// time and value each wait ends with, and the ticks' times.
struct WaitTrace {
    std::vector<Reading> ends;
    std::vector<sim::picoseconds> ticks;
};

WaitTrace wait_for_patterns(bool use_primitive)
{
    struct Pattern {
        std::uint8_t mask;
        std::uint8_t value;
    };
    // Retrace edges, display-enable edges, and two bits at once (display off outside retrace,
    // from the middle of a displayed line, and in retrace, which the status reaches only after
    // changes that do not match).
    constexpr Pattern patterns[] = {{0x08, 0x00}, {0x08, 0x08}, {0x01, 0x00},
                                    {0x01, 0x01}, {0x01, 0x00}, {0x09, 0x01},
                                    {0x01, 0x00}, {0x09, 0x09}, {0x00, 0x00}};
    WaitTrace result;
    Trace ticks;
    trace = &ticks;
    sim::Machine m;
    m.set_fast_forward(use_primitive);
    m.keyboard().set_script({{0x1E61, sim::KeyAction::entry, sim::from_seconds(0.0301)},
                             {0x1F73, sim::KeyAction::entry, sim::from_seconds(0.0402)}});
    dos_set_vector(0x1C, handler_vector(busy_tick));
    for (int round = 0; round < 40; ++round) {
        for (const Pattern& p : patterns) {
            std::uint8_t read;
            if (use_primitive) {
                read = port_wait8(0x3DA, p.mask, p.value);
            } else {
                do {
                    read = port_in8(0x3DA);
                } while ((read & p.mask) != p.value);
            }
            result.ends.push_back({m.now(), read});
        }
        if (key_waiting()) key_read();
    }
    result.ticks = ticks.ticks;
    trace = nullptr;
    return result;
}

TEST(FastForward, AWaitForStatusBitsEndsAsStepping)
{
    const WaitTrace stepped = wait_for_patterns(false);
    const WaitTrace waited = wait_for_patterns(true);
    EXPECT_EQ(waited.ends, stepped.ends);
    EXPECT_EQ(waited.ticks, stepped.ticks);
    EXPECT_GE(stepped.ticks.size(), 3u) << "the waits crossed ticks";
}

// A test that reads the port log sees the reads of the loop the wait stands for.
TEST(FastForward, AWaitForStatusBitsLogsTheReadsOfItsLoop)
{
    const auto logged = [](bool use_primitive) {
        sim::Machine m;
        std::vector<sim::PortAccess> log;
        m.set_port_log(&log);
        for (int frame = 0; frame < 3; ++frame) {
            for (std::uint8_t value : {0x00, 0x08, 0x00, 0x01}) {
                const std::uint8_t mask = value == 0x01 ? 0x01 : 0x08;
                if (use_primitive) {
                    port_wait8(0x3DA, mask, value);
                } else {
                    while ((port_in8(0x3DA) & mask) != value) {
                    }
                }
            }
        }
        std::vector<Reading> reads;
        for (const sim::PortAccess& access : log) reads.push_back({access.time, access.value});
        return reads;
    };
    const std::vector<Reading> looped = logged(false);
    EXPECT_EQ(logged(true), looped);
    EXPECT_GT(looped.size(), 12u);
}

TEST(FastForward, NeedsTheSameReadRepeatedWithNothingBetween)
{
    sim::Machine m;
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    for (int i = 0; i < 50; ++i) {
        port_in8(0x3DA);
        far_peek8(0xA000, 0);  // another call between reads: each read is a step of its own
    }
    ASSERT_EQ(log.size(), 50u);
    for (std::size_t i = 1; i < log.size(); ++i)
        EXPECT_EQ(log[i].time - log[i - 1].time, sim::port_access_cost);
}

}  // namespace
