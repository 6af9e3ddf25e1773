#include <gtest/gtest.h>

#include <vector>

#include "pc/pc.h"
#include "sim/keyboard.h"
#include "sim/machine.h"
#include "sim/memory.h"

namespace {

sim::ScriptedKey key(std::uint16_t word, double wait_seconds = 0)
{
    return {word, sim::KeyAction::entry, sim::from_seconds(wait_seconds)};
}
sim::ScriptedKey ctrl_break()
{
    return {0, sim::KeyAction::ctrl_break, 0};
}

int keys_in_buffer(sim::Machine& m)
{
    const int head = m.memory().read16(0x41A);
    const int tail = m.memory().read16(0x41C);
    return ((tail - head) / 2 + 16) % 16;
}

TEST(KeyboardBuffer, HoldsFifteenKeysAndPressesTheRestAsRoomAppears)
{
    sim::Machine m;
    sim::KeyScript script;
    for (int i = 0; i < 20; ++i)
        script.push_back(key(static_cast<std::uint16_t>(0x1E00 | ('a' + i))));
    m.keyboard().set_script(script);
    m.spend(sim::ps_per_ms);
    EXPECT_EQ(keys_in_buffer(m), 15);
    EXPECT_EQ(m.memory().read16(0x480), 0x1E);
    EXPECT_EQ(m.memory().read16(0x482), 0x3E);
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(key_waiting());
        EXPECT_EQ(key_read(), 0x1E00 | ('a' + i)) << i;
    }
    EXPECT_FALSE(key_waiting());
    EXPECT_TRUE(m.keyboard().script_done());
}

// A front end's keys come after the script's and, like them, wait for room rather than be lost.
TEST(KeyboardBuffer, TypedKeysFollowTheScriptAndWaitForRoom)
{
    sim::Machine m;
    m.keyboard().set_script({key(0x1E61, 0.5)});
    for (int i = 0; i < 20; ++i) m.keyboard().type(sim::key_word(0x30, 'b'));
    m.spend(sim::ps_per_ms);
    EXPECT_FALSE(key_waiting()) << "the script's first key is not due yet";
    EXPECT_EQ(key_read(), 0x1E61);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(key_read(), 0x3062) << i;
    EXPECT_FALSE(key_waiting());
}

TEST(KeyboardBuffer, StatusLeavesTheKeyAndExtendedKeysHaveCharacterZero)
{
    sim::Machine m;
    m.keyboard().set_script({key(0x4800), key(0x1E41)});
    m.spend(sim::ps_per_ms);
    EXPECT_TRUE(key_waiting());
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(key_read(), 0x4800);
    EXPECT_EQ(key_read(), 0x1E41);
}

int breaks = 0;
int keys_at_break = -1;
bool break_with_interrupts_on = true;
void note_break()
{
    sim::Machine& m = sim::Machine::current();
    ++breaks;
    keys_at_break = keys_in_buffer(m);
    break_with_interrupts_on = m.interrupts_enabled();
}

TEST(KeyboardBuffer, CtrlBreakEmptiesTheBufferCallsInterrupt1BhAndQueuesAZeroWord)
{
    sim::Machine m;
    breaks = 0;
    dos_set_vector(0x1B, handler_vector(note_break));
    m.keyboard().set_script({key(0x1E61), key(0x3062)});
    m.spend(sim::ps_per_ms);
    m.keyboard().type(0, sim::KeyAction::ctrl_break);  // typed live: at once
    m.keyboard().type(0x2E63);
    m.spend(sim::ps_per_ms);
    EXPECT_EQ(breaks, 1);
    EXPECT_EQ(keys_at_break, 0) << "the buffer is empty when 1Bh runs";
    EXPECT_FALSE(break_with_interrupts_on);
    EXPECT_EQ(m.memory().read8(0x471) & 0x80, 0x80);
    EXPECT_EQ(key_read(), 0x0000);
    EXPECT_EQ(key_read(), 0x2E63);
}

// A script's Ctrl-Break must not throw away the keys typed before it.
TEST(KeyboardBuffer, ScriptedCtrlBreakWaitsUntilTheKeysBeforeItWereTaken)
{
    sim::Machine m;
    breaks = 0;
    dos_set_vector(0x1B, handler_vector(note_break));
    m.keyboard().set_script({key(0x1E61), key(0x3062), ctrl_break(), key(0x2E63)});
    m.spend(sim::ps_per_ms);
    ASSERT_EQ(breaks, 0);
    EXPECT_EQ(key_read(), 0x1E61);
    EXPECT_EQ(key_read(), 0x3062);
    m.spend(sim::ps_per_ms);
    ASSERT_EQ(breaks, 1);
    EXPECT_EQ(key_read(), 0x0000);
    EXPECT_EQ(key_read(), 0x2E63);
}

TEST(KeyboardBuffer, CtrlBreakWithTheBiosVectorOnlyQueuesTheZeroWord)
{
    sim::Machine m;
    m.keyboard().set_script({key(0x1E61), ctrl_break()});
    EXPECT_EQ(key_read(), 0x1E61);
    EXPECT_EQ(key_read(), 0x0000);
    EXPECT_FALSE(key_waiting());
}

TEST(KeyboardBuffer, WaitCountsFromWhenTheKeyBeforeWasTaken)
{
    sim::Machine m;
    m.keyboard().set_script({key(0x1E61, 0.5), key(0x3062, 2.0), key(0x2E63)});
    // The first waits from power-on: a blocked read returns at that exact moment.
    EXPECT_EQ(key_read(), 0x1E61);
    EXPECT_EQ(m.now(), sim::ps_per_second / 2);
    m.spend(sim::ps_per_second);
    EXPECT_FALSE(key_waiting()) << "b is held until two seconds after a was taken";
    m.wait_until(sim::ps_per_second * 5 / 2 - 1);
    EXPECT_FALSE(key_waiting());
    m.spend(sim::port_access_cost);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(key_read(), 0x3062);
    EXPECT_EQ(key_read(), 0x2E63) << "no wait: pressed as soon as there is room";
}

TEST(KeyboardBuffer, KeysArriveAsAnInterruptHeldWhileInterruptsAreDisabled)
{
    sim::Machine m;
    disable_interrupts();
    m.keyboard().set_script({key(0x1E61)});
    m.spend(10 * sim::ps_per_ms);
    EXPECT_FALSE(key_waiting());
    enable_interrupts();
    EXPECT_TRUE(key_waiting());
}

sim::ScriptedKey pause(double wait_seconds = 0)
{
    return {0, sim::KeyAction::pause, sim::from_seconds(wait_seconds)};
}

int ticks = 0;
void count_tick()
{
    ++ticks;
}

// Pause holds the program inside the keyboard interrupt: the timer goes on, frames come, and
// the key that ends the hold is swallowed. A full buffer does not keep that key out, and Pause
// again does not end the hold.
TEST(KeyboardBuffer, PauseHoldsTheProgramUntilTheNextKeyWhichItSwallows)
{
    struct Frames : sim::FrontEnd {
        int paused = 0;
        void on_frame(sim::Machine& machine, const sim::Frame*) override
        {
            if (machine.paused()) ++paused;
            if (machine.now() > 10 * sim::ps_per_second) machine.stop(-1);  // held for good
        }
    } frames;
    sim::Machine m;
    ticks = 0;
    dos_set_vector(0x1C, handler_vector(count_tick));
    sim::KeyScript script(15, key(0x1E61));
    script.insert(script.end(), {pause(), pause(1.0), key(0x2D78, 1.0)});
    m.keyboard().set_script(script);
    const int code = m.run(
        [] {
            bios_wait(1000);  // the hold begins in here and ends 2 s later
            int keys = 0;
            while (key_waiting() && key_read() == 0x1E61) ++keys;
            dos_exit(keys);
        },
        frames);
    EXPECT_EQ(code, 15) << "the fifteen keys before Pause, then nothing: x was swallowed";
    EXPECT_GE(m.now(), 2 * sim::ps_per_second);
    EXPECT_NEAR(ticks, 36, 1);
    EXPECT_NEAR(frames.paused, 140, 1);
    EXPECT_FALSE(m.paused());
    EXPECT_EQ(m.memory().read8(0x418) & 0x08, 0) << "the hold flag is clear again";
}

TEST(KeyboardBuffer, KnowsWhenTheProgramWaitsInVain)
{
    struct Watch : sim::FrontEnd {
        void on_frame(sim::Machine& machine, const sim::Frame*) override
        {
            if (machine.keyboard().waiting_in_vain()) machine.stop(124);
        }
    } watch;
    sim::Machine m;
    m.keyboard().set_script({key(0x1E61)});
    const int code = m.run(
        [] {
            key_read();
            dos_exit(key_read() == 0 ? 1 : 2);
        },
        watch);
    EXPECT_EQ(code, 124);

    sim::Machine held;  // by a Pause that no key will end
    held.keyboard().set_script({pause()});
    EXPECT_EQ(held.run([] { bios_wait(1000000); }, watch), 124);
}

}  // namespace

namespace {

// Int 16h 00h and 01h belong to the 84-key keyboard: F11 and F12 never reach a program.
TEST(KeyboardBuffer, StandardFunctionsDropKeysOnlyAnEnhancedKeyboardHas)
{
    sim::Machine m;
    m.keyboard().set_script({key(0x8500), key(0x8600), key(0x3B00), key(0x8500)});
    m.spend(sim::ps_per_ms);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(key_read(), 0x3B00);  // F1
    EXPECT_FALSE(key_waiting());
}

}  // namespace

namespace {

// A program that only polls (int 16h 01h) can never see F11 or F12: with only those left, or
// nothing, its last poll was in vain for good.
TEST(KeyboardBuffer, KnowsWhenAPollingProgramCanNeverSeeAKey)
{
    struct Case {
        sim::KeyScript script;
        bool in_vain_at_once;
    };
    const sim::ScriptedKey held = key(0x1E61, 1.0);
    const Case cases[] = {
        {{}, true},
        {{key(0x8500), key(0x8600)}, true},
        {{key(0x8500, 1.0)}, true},  // not yet pressed, but no key the program will see
        {{held}, false},
        {{key(0x8500), ctrl_break()}, false},
    };
    for (const Case& c : cases) {
        sim::Machine m;
        m.keyboard().set_script(c.script);
        EXPECT_FALSE(m.keyboard().polling_in_vain()) << "no poll yet";
        while (key_waiting()) key_read();
        EXPECT_EQ(m.keyboard().polling_in_vain(), c.in_vain_at_once) << c.script.size();
    }
    sim::Machine m;
    m.keyboard().set_script({held});
    while (!key_waiting()) m.spend(sim::ps_per_ms);
    EXPECT_FALSE(m.keyboard().polling_in_vain()) << "the poll found a";
    key_read();
    EXPECT_FALSE(key_waiting());
    EXPECT_TRUE(m.keyboard().polling_in_vain());
}

}  // namespace
