#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "chip_log.h"
#include "hsc/hsc.h"
#include "hsc/opl.h"
#include "pc/pc.h"
#include "sim/machine.h"

namespace {

constexpr sim::picoseconds after_tick = 5 * sim::ps_per_ms;  // the handler's writes are done

// Channel n's modulator; its carrier is 3 further.
constexpr std::uint8_t modulator[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};

// Where each byte of an instrument record goes: register base, and whether to the carrier.
struct record_byte {
    int index;
    std::uint8_t base;
    bool carrier;
};
constexpr record_byte record_layout[] = {
    {0, 0x20, true},  {1, 0x20, false}, {2, 0x40, true},  {3, 0x40, false}, {4, 0x60, true},
    {5, 0x60, false}, {6, 0x80, true},  {7, 0x80, false}, {9, 0xE0, true},  {10, 0xE0, false},
};

// A module whose every row strikes a different note on channel 0 (so the row shows in the
// F-number written), instrument n with carrier level 11h + n and modulator level 21h + n
// (key scaling 1 and 2 above them),
// instrument 8 in additive connection; carrier and modulator bytes differ everywhere.
std::vector<std::uint8_t> make_test_module()
{
    std::vector<std::uint8_t> module(hsc_pattern_offset + hsc_pattern_size, 0);
    for (int n = 0; n < 9; ++n) {
        std::uint8_t* record = &module[n * hsc_instrument_size];
        record[0] = 0x21;
        record[1] = 0x32;
        record[2] = static_cast<std::uint8_t>(0x40 | (0x11 + n));
        record[3] = static_cast<std::uint8_t>(0x80 | (0x21 + n));
        record[4] = 0xF2;
        record[5] = 0xE3;
        record[6] = 0x44;
        record[7] = 0x35;
        record[8] = n == 8 ? 0x01 : 0x00;
        record[9] = 0x01;
        record[10] = 0x02;
    }
    for (int i = 0; i < hsc_order_length; ++i) module[hsc_order_offset + i] = 0xFF;
    module[hsc_order_offset] = 0x00;
    for (int row = 0; row < 64; ++row) {
        module[hsc_pattern_offset + row * 18] = static_cast<std::uint8_t>(0x0D + row);
        module[hsc_pattern_offset + row * 18 + 16] = 0x25;  // channel 8 too, now and then
        if (row % 4 != 0) module[hsc_pattern_offset + row * 18 + 16] = 0;
    }
    return module;
}

// The row that channel 0's key-on writes in writes name, or -1 for none.
int row_struck(const std::vector<ChipWrite>& writes)
{
    static constexpr std::uint16_t fnums[12] = {345, 365, 387, 410, 435, 460,
                                                488, 517, 547, 580, 615, 651};
    int low = -1, row = -1;
    for (const ChipWrite& w : writes) {
        if (w.reg == 0xA0) low = w.value;
        if (w.reg == 0xB0 && (w.value & 0x20) && low >= 0) {
            const int fnum = (w.value & 0x03) << 8 | low;
            const int block = (w.value >> 2) & 0x07;
            for (int s = 0; s < 12; ++s)
                if (fnums[s] == fnum) row = 12 * block + s + 1 - 0x0D;
        }
    }
    return row;
}

int earlier_handler_calls;
void earlier_handler()
{
    ++earlier_handler_calls;
}

class HscPlayerTest : public ::testing::Test {
protected:
    sim::Machine m;
    std::vector<sim::PortAccess> log;
    std::vector<std::uint8_t> module = make_test_module();
    far_ptr earlier{};

    void SetUp() override
    {
        earlier_handler_calls = 0;
        earlier = handler_vector(earlier_handler);
        dos_set_vector(0x1C, earlier);
        ASSERT_TRUE(hsc_create());
        m.set_port_log(&log);
    }
    void TearDown() override
    {
        m.set_port_log(nullptr);
        hsc_stop();
    }

    void start()
    {
        hsc_set_song(module.data());
        hsc_start();
        first_tick = ticks_before(m.now()) + 1;
    }
    // Runs to just after tick first_tick + n - 1 and returns the chip writes since the last call.
    std::vector<ChipWrite> run_tick(std::int64_t n)
    {
        log.clear();
        m.wait_until(tick_time(first_tick + n - 1) + after_tick);
        return chip_writes(log);
    }
    std::int64_t first_tick = 0;
};

TEST_F(HscPlayerTest, StartLoadsInstrumentNOnChannelNAndInstallsTheHandlerLast)
{
    start();
    const auto writes = chip_writes(log);
    auto value_of = [&](std::uint8_t reg) {
        int value = -1;
        for (const ChipWrite& w : writes)
            if (w.reg == reg) value = w.value;
        return value;
    };
    EXPECT_EQ(value_of(0x01), 0x20);
    EXPECT_EQ(value_of(0x08), 0x00);
    EXPECT_EQ(value_of(0xBD), 0x00) << "melodic mode";
    for (int n = 0; n < 9; ++n) {
        SCOPED_TRACE(n);
        for (const record_byte& b : record_layout) {
            SCOPED_TRACE(b.index);
            const int reg = b.base + modulator[n] + (b.carrier ? 3 : 0);
            EXPECT_EQ(value_of(static_cast<std::uint8_t>(reg)), module[n * 12 + b.index]);
        }
        EXPECT_EQ(value_of(0xC0 + n), n == 8 ? 1 : 0);
        EXPECT_EQ(value_of(0xB0 + n), 0x00) << "every channel keyed off";
    }
    EXPECT_EQ(row_struck(writes), -1) << "no note before the first tick";
    EXPECT_FALSE(dos_get_vector(0x1C) == earlier);
}

// Speed 2: row r sounds on tick 2r + 1 after start; the one pattern loops after 128 ticks.
TEST_F(HscPlayerTest, RowsSoundEveryOtherTickFromTheFirstAndLoop)
{
    start();
    int last_key_byte = 0;  // start keys every channel off
    for (std::int64_t n = 1; n <= 132; ++n) {
        SCOPED_TRACE(n);
        const auto writes = run_tick(n);
        const int row = row_struck(writes);
        EXPECT_EQ(row, n % 2 == 1 ? static_cast<int>((n - 1) / 2 % 64) : -1);
        // Channel 0 is keyed off before every note, so a note struck again starts its envelope
        // anew (a drum heard once only otherwise).
        for (const ChipWrite& w : writes) {
            if (w.reg != 0xB0) continue;
            if (w.value & 0x20) {
                EXPECT_EQ(last_key_byte & 0x20, 0) << "key-on without key-off";
            } else if (last_key_byte >= 0) {
                EXPECT_EQ(w.value, last_key_byte & ~0x20) << "a key-off keeps the pitch";
            }
            last_key_byte = w.value;
        }
    }
    EXPECT_EQ(earlier_handler_calls, 0) << "the earlier handler is not called while playing";
}

TEST_F(HscPlayerTest, FadeAddsAStepATickUntilTheGreatestAttenuation)
{
    start();
    run_tick(3);
    hsc_fade();
    for (std::int64_t step = 1; step <= 70; ++step) {
        SCOPED_TRACE(step);
        const auto writes = run_tick(3 + step);
        int carrier0 = -1, carrier8 = -1, modulator8 = -1;
        for (const ChipWrite& w : writes) {
            if (w.reg == 0x43) carrier0 = w.value;
            if (w.reg == 0x55) carrier8 = w.value;
            if (w.reg == 0x52) modulator8 = w.value;
            if (w.reg == 0x40) {
                EXPECT_EQ(w.value, 0xA1) << "an FM modulator keeps its level";
            }
        }
        if (step <= 63) {
            // the key scaling bits stay
            EXPECT_EQ(carrier0, 0x40 | std::min(0x3F, 0x11 + static_cast<int>(step)));
            EXPECT_EQ(carrier8, 0x40 | std::min(0x3F, 0x19 + static_cast<int>(step)));
            EXPECT_EQ(modulator8, 0x80 | std::min(0x3F, 0x29 + static_cast<int>(step)))
                << "an additive modulator is heard, so it fades too";
        } else {
            EXPECT_EQ(carrier0, -1) << "the fade is over";
        }
        // the rows go on meanwhile
        EXPECT_EQ(row_struck(writes) >= 0, (3 + step) % 2 == 1);
    }
}

TEST_F(HscPlayerTest, StopPutsTheVectorBackFirstThenKeysEveryChannelOff)
{
    start();
    run_tick(5);
    // Stop just before a tick: the tick lands during the silencing and must find the earlier
    // handler in place.
    m.wait_until(tick_time(first_tick + 6) - 200 * sim::ps_per_us);
    log.clear();
    hsc_stop();
    EXPECT_TRUE(dos_get_vector(0x1C) == earlier);
    m.wait_until(tick_time(first_tick + 6) + after_tick);
    EXPECT_EQ(earlier_handler_calls, 1);

    const auto writes = chip_writes(log);
    auto value_of = [&](int reg) {
        int value = -1;
        for (const ChipWrite& w : writes)
            if (w.reg == reg) value = w.value;
        return value;
    };
    for (int channel = 0; channel < 9; ++channel) {
        SCOPED_TRACE(channel);
        const int key_byte = value_of(0xB0 + channel);
        ASSERT_NE(key_byte, -1);
        EXPECT_EQ(key_byte & 0x20, 0);
        // Both operators silent, with the fastest release so no note rings on.
        for (const int op : {modulator[channel] + 0, modulator[channel] + 3}) {
            EXPECT_EQ(value_of(0x40 + op), 0x3F) << op;
            EXPECT_EQ(value_of(0x80 + op), 0x0F) << op;
        }
    }
    EXPECT_EQ(row_struck(writes), -1);

    log.clear();
    m.spend(sim::ps_per_second);
    EXPECT_FALSE(touches_card(log)) << "nothing plays after the stop";
}

TEST_F(HscPlayerTest, StartWhilePlayingDoesNothing)
{
    start();
    run_tick(3);  // row 1
    log.clear();
    const far_ptr installed = dos_get_vector(0x1C);
    hsc_start();
    EXPECT_FALSE(touches_card(log));
    EXPECT_TRUE(dos_get_vector(0x1C) == installed);
    EXPECT_EQ(row_struck(run_tick(5)), 2) << "the tune was not restarted";
}

TEST_F(HscPlayerTest, StartWithoutASongDoesNothing)
{
    hsc_set_song(nullptr);
    log.clear();
    hsc_start();
    EXPECT_FALSE(touches_card(log));
    EXPECT_TRUE(dos_get_vector(0x1C) == earlier);
    EXPECT_FALSE(hsc_playing());
}

TEST_F(HscPlayerTest, SetSongWhilePlayingStopsAndTheNextStartBeginsAtFullVolume)
{
    start();
    run_tick(7);
    hsc_fade();
    run_tick(8);
    run_tick(9);
    log.clear();
    hsc_set_song(module.data());
    EXPECT_TRUE(dos_get_vector(0x1C) == earlier);
    EXPECT_FALSE(hsc_playing());
    for (int channel = 0; channel < 9; ++channel) {
        int key_byte = -1;
        for (const ChipWrite& w : chip_writes(log))
            if (w.reg == 0xB0 + channel) key_byte = w.value;
        EXPECT_EQ(key_byte & 0x20, 0) << channel;
    }

    log.clear();
    start();
    int carrier0 = -1;
    for (const ChipWrite& w : chip_writes(log))
        if (w.reg == 0x43) carrier0 = w.value;
    EXPECT_EQ(carrier0, 0x51) << "full volume";
    EXPECT_EQ(row_struck(run_tick(1)), 0);
    for (const ChipWrite& w : run_tick(2)) EXPECT_NE(w.reg, 0x43) << "no fade any more";
}

TEST_F(HscPlayerTest, NotesCarryTheInstrumentsFineTune)
{
    module[11] = 0x30;  // instrument 0: fine-tune 3
    start();
    int low = -1;
    for (const ChipWrite& w : run_tick(1))
        if (w.reg == 0xA0) low = w.value;
    EXPECT_EQ(low, (345 + 3) & 0xFF);  // row 0 strikes C in block 1
}

TEST_F(HscPlayerTest, OrderListJumpsAndPatternBreak)
{
    // position 0: pattern 0 with a break after row 1; position 1: a jump to position 0
    module[hsc_order_offset + 1] = 0x80;
    module[hsc_pattern_offset + 1 * 18 + 1] = 0x01;
    start();
    std::vector<int> rows;
    for (std::int64_t n = 1; n <= 8; n += 2) rows.push_back(row_struck(run_tick(n)));
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 0, 1}));
}

// The last value written to reg, or -1.
int last_value(const std::vector<ChipWrite>& writes, int reg)
{
    int value = -1;
    for (const ChipWrite& w : writes)
        if (w.reg == reg) value = w.value;
    return value;
}

TEST_F(HscPlayerTest, CellsStrikeReleaseAndLoadInstrumentsOnTheirOwnChannels)
{
    std::fill(module.begin() + hsc_pattern_offset, module.end(), 0);
    module[5 * hsc_instrument_size] = 0x77;  // instrument 5's carrier characteristics
    auto cell = [&](int row, int channel) {
        return &module[hsc_pattern_offset + row * 18 + 2 * channel];
    };
    cell(0, 1)[0] = 0x01;  // the lowest note: C in block 0
    cell(0, 2)[0] = 0x60;  // the highest: B in block 7
    cell(0, 3)[0] = 0x61;  // no note
    cell(0, 4)[0] = 0x80;  // instrument 5 (the effect's low seven bits) on channel 4
    cell(0, 4)[1] = 0x85;
    cell(0, 5)[0] = 0x0D;  // C in block 1, released on the next row
    cell(1, 5)[0] = 0x7F;
    start();
    const auto row0 = run_tick(1);
    EXPECT_EQ(last_value(row0, 0xA1), 345 & 0xFF);
    EXPECT_EQ(last_value(row0, 0xB1), 0x20 | 0 << 2 | 345 >> 8);
    EXPECT_EQ(last_value(row0, 0xA2), 651 & 0xFF);
    EXPECT_EQ(last_value(row0, 0xB2), 0x20 | 7 << 2 | 651 >> 8);
    EXPECT_EQ(last_value(row0, 0xB3), -1);
    EXPECT_EQ(last_value(row0, 0xB4), -1) << "an instrument change strikes no note";
    EXPECT_EQ(last_value(row0, 0x20 + modulator[4] + 3), 0x77);
    EXPECT_EQ(last_value(row0, 0x40 + modulator[4] + 3), 0x56);
    EXPECT_EQ(last_value(row0, 0x20 + modulator[5] + 3), -1) << "channel 5 keeps its own";
    EXPECT_EQ(last_value(row0, 0xB5), 0x20 | 1 << 2 | 345 >> 8);
    const auto row1 = run_tick(3);
    EXPECT_EQ(last_value(row1, 0xB5), 1 << 2 | 345 >> 8) << "released at its pitch";
    EXPECT_EQ(last_value(row1, 0xA5), -1);
    EXPECT_EQ(last_value(row1, 0xB1), -1) << "an empty cell leaves the note sounding";
}

// Which pattern each of the first rows comes from, for order lists of jumps and ends. Pattern
// p's row 0 strikes note 0Dh + 10p on channel 0 and ends the pattern.
TEST_F(HscPlayerTest, OrderListsOfJumpsAndEnds)
{
    struct order_case {
        const char* name;
        std::vector<std::pair<int, std::uint8_t>> order;  // the entries other than FFh
        std::vector<int> patterns;                        // the rows struck, by pattern
    };
    const order_case cases[] = {
        {"FFh goes back to position 0", {{0, 1}, {1, 2}}, {1, 2, 1}},
        {"a jump past the list goes to position 0", {{0, 1}, {1, 0x80 + 60}}, {1, 1, 1}},
        {"after the last position comes the first", {{0, 0x80 + 50}, {1, 1}, {50, 2}}, {2, 2, 2}},
        {"nothing but jumps plays nothing", {{0, 0x81}, {1, 0x80}}, {-1, -1}},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(c.name);
        module.assign(hsc_pattern_offset + 3 * hsc_pattern_size, 0);
        // Unused instruments full of notes: a row read from anywhere but a pattern strikes them.
        std::fill(module.begin() + 9 * hsc_instrument_size, module.begin() + hsc_order_offset,
                  0x30);
        for (int i = 0; i < hsc_order_length; ++i) module[hsc_order_offset + i] = 0xFF;
        for (const auto& [position, entry] : c.order) module[hsc_order_offset + position] = entry;
        for (int p = 0; p < 3; ++p) {
            module[hsc_pattern_offset + p * hsc_pattern_size] =
                static_cast<std::uint8_t>(0x0D + 10 * p);
            module[hsc_pattern_offset + p * hsc_pattern_size + 1] = 0x01;
        }
        start();
        std::vector<int> patterns;
        for (std::size_t n = 0; n < c.patterns.size(); ++n) {
            const int row = row_struck(run_tick(2 * static_cast<std::int64_t>(n) + 1));
            patterns.push_back(row < 0 ? -1 : row / 10);
        }
        EXPECT_EQ(patterns, c.patterns);
        hsc_stop();
        // A new start begins at the first position again.
        if (c.patterns[0] >= 0) {
            start();
            EXPECT_EQ(row_struck(run_tick(1)) / 10, c.patterns[0]);
            hsc_stop();
        }
    }
}

TEST_F(HscPlayerTest, CreateStopsThePlaybackAndForgetsTheSong)
{
    start();
    run_tick(3);
    EXPECT_TRUE(hsc_create());
    EXPECT_FALSE(hsc_playing());
    EXPECT_TRUE(dos_get_vector(0x1C) == earlier);
    log.clear();
    hsc_start();
    EXPECT_FALSE(hsc_playing()) << "no song to play";
    EXPECT_FALSE(touches_card(log));
}

// A real card needs 6 status reads after a register number and 35 after a value.
TEST(HscChip, EachWriteWaitsForTheChipAndTheSearchLeavesTheTimersQuiet)
{
    sim::Machine m;
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    write_opl(0xA0, 0x55);
    ASSERT_EQ(log.size(), 1u + 6u + 1u + 35u);
    for (std::size_t i = 0; i < log.size(); ++i) {
        const bool value_write = i == 7;
        EXPECT_EQ(log[i].port, value_write ? 0x389 : 0x388) << i;
        EXPECT_EQ(log[i].write, i == 0 || value_write) << i;
    }
    EXPECT_EQ(log[0].value, 0xA0);
    EXPECT_EQ(log[7].value, 0x55);
    m.set_port_log(nullptr);

    // Timer 1 left running and expired by whoever used the card before.
    write_opl(0x02, 0xFF);
    write_opl(0x04, 0x21);
    m.spend(sim::ps_per_ms);
    ASSERT_NE(port_in8(0x388) & 0xE0, 0);
    EXPECT_TRUE(hsc_create());
    m.spend(200 * sim::ps_per_ms);  // past timer 2's longest period too
    EXPECT_EQ(port_in8(0x388) & 0xE0, 0) << "timers stopped, flags clear";
}

TEST(HscWithoutCard, PlaysSilentlyWithoutTouchingTheCardAfterTheSearch)
{
    sim::Machine m(sim::MachineConfig{.sound_card = false});
    std::vector<std::uint8_t> module = make_test_module();
    const far_ptr before = dos_get_vector(0x1C);
    EXPECT_FALSE(hsc_create());
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    hsc_set_song(module.data());
    hsc_start();
    m.spend(2 * sim::ps_per_second);
    hsc_fade();
    m.spend(4 * sim::ps_per_second);
    hsc_stop();
    m.set_port_log(nullptr);
    EXPECT_FALSE(touches_card(log));
    EXPECT_TRUE(dos_get_vector(0x1C) == before);
}

}  // namespace
