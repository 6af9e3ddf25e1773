#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "sim/adlib.h"

namespace sim {
namespace {

struct Collector : AudioSink {
    std::vector<std::int16_t> samples;
    void take_samples(const std::int16_t* mono, std::size_t count) override
    {
        samples.insert(samples.end(), mono, mono + count);
    }
};

// Channel 0 as a plain carrier sine at 440 Hz (block 4, F-number 244h), the modulator mute.
const std::pair<std::uint8_t, std::uint8_t> sine_a440[] = {
    {0x20, 0x01}, {0x23, 0x01}, {0x40, 0x3F}, {0x43, 0x00}, {0x60, 0xF0}, {0x63, 0xF0},
    {0x80, 0x00}, {0x83, 0x00}, {0xC0, 0x00}, {0xA0, 0x44}, {0xB0, 0x32}};

class AdlibCardTest : public ::testing::Test {
protected:
    Clock clock;
    AdlibCard card{clock};

    void write(std::uint8_t reg, std::uint8_t value)
    {
        card.write_port(0x388, reg);
        card.write_port(0x389, value);
    }
    std::uint8_t status() { return card.read_port(0x388); }
    void wait_us(std::int64_t us) { clock.now += us * ps_per_us; }

    void key_on_sine_a440()
    {
        for (auto [reg, value] : sine_a440) write(reg, value);
    }
};

// The usual detection routine, with the status reads it makes and the 80 us it waits.
TEST_F(AdlibCardTest, DetectionRoutineSeesIdleThenTimerOneExpired)
{
    EXPECT_EQ(status(), 0x06);
    write(0x04, 0x60);
    write(0x04, 0x80);
    const std::uint8_t before = status();
    write(0x02, 0xFF);
    write(0x04, 0x21);
    wait_us(79);
    EXPECT_EQ(status(), 0x06) << "not before 80 us";
    wait_us(1);
    const std::uint8_t after = status();
    write(0x04, 0x60);
    write(0x04, 0x80);
    EXPECT_EQ(before & 0xE0, 0x00);
    EXPECT_EQ(after & 0xE0, 0xC0);
    EXPECT_EQ(after, 0xC6);
    EXPECT_EQ(status(), 0x06);
}

TEST_F(AdlibCardTest, TimersOverflowAfterTheirStepsFromTheLoadedCount)
{
    struct Case {
        std::uint8_t count_reg, count, control, flag;
        std::int64_t overflow_us;
    };
    for (const Case& c : {Case{0x02, 0xFF, 0x21, 0x40, 80}, Case{0x02, 0x00, 0x21, 0x40, 20480},
                          Case{0x03, 0xFF, 0x42, 0x20, 320}, Case{0x03, 0x80, 0x42, 0x20, 40960}}) {
        SCOPED_TRACE(testing::Message() << "count " << int(c.count) << " in " << int(c.count_reg));
        write(0x04, 0x60);
        write(0x04, 0x80);
        write(c.count_reg, c.count);
        write(0x04, c.control);
        wait_us(c.overflow_us - 1);
        EXPECT_EQ(status(), 0x06);
        wait_us(1);
        EXPECT_EQ(status(), 0x86 | c.flag);
        wait_us(10 * c.overflow_us);
        EXPECT_EQ(status(), 0x86 | c.flag) << "a flag stays until reset";
    }
}

TEST_F(AdlibCardTest, MaskedTimerSetsNoFlagAndResetClearsFlagsOnly)
{
    write(0x02, 0xFF);
    write(0x03, 0xFF);
    write(0x04, 0x63);  // both running, both masked
    wait_us(1000);
    EXPECT_EQ(status(), 0x06);

    write(0x04, 0x03);  // unmasked, still running from before: next overflows are periodic
    wait_us(320);
    EXPECT_EQ(status(), 0xE6);
    write(0x04, 0x80);  // resets the flags, ignores the other bits
    EXPECT_EQ(status(), 0x06);
    wait_us(80);
    EXPECT_EQ(status(), 0xC6) << "timer 1 kept running after the flag reset";

    write(0x04, 0x00);  // both stopped
    write(0x04, 0x80);
    wait_us(5000);
    EXPECT_EQ(status(), 0x06);
}

TEST_F(AdlibCardTest, DataPortReadsAsOpenBusAndRegistersKeepWrittenValues)
{
    write(0xE3, 0x07);
    EXPECT_EQ(card.read_port(0x389), 0xFF);
    EXPECT_EQ(card.register_value(0xE3), 0x07);
}

TEST_F(AdlibCardTest, NothingIsSynthesisedWhileNobodyListens)
{
    key_on_sine_a440();
    wait_us(2'000'000);
    card.flush();
    EXPECT_EQ(card.samples_made(), 0);
}

// From the start of a run and an hour into one (where a sample count times the time in
// picoseconds would no longer fit in 64 bits).
TEST_F(AdlibCardTest, SamplesFollowAbsoluteTimeFromAttachOn)
{
    for (const double start : {0.25, 3600.25}) {
        SCOPED_TRACE(start);
        Clock case_clock;
        AdlibCard case_card(case_clock);
        auto write_reg = [&](std::uint8_t reg, std::uint8_t value) {
            case_card.write_port(0x388, reg);
            case_card.write_port(0x389, value);
        };
        case_clock.now = from_seconds(start);
        Collector sink;
        case_card.attach(sink);
        for (auto [reg, value] : sine_a440) write_reg(reg, value);
        for (int i = 0; i < 1000; ++i) {  // writes at uneven times must not make rounding drift
            case_clock.now += 1'234'567;
            write_reg(0xA0, 0x44);
        }
        case_clock.now = from_seconds(start + 1);
        case_card.flush();
        EXPECT_EQ(sink.samples.size(), 49716u);
        EXPECT_EQ(case_card.samples_made(), 49716);

        // 440 Hz: 880 sign changes in the second.
        int crossings = 0;
        for (std::size_t i = 1; i < sink.samples.size(); ++i)
            crossings += (sink.samples[i - 1] < 0) != (sink.samples[i] < 0);
        EXPECT_NEAR(crossings, 880, 4);
        case_card.detach(sink);
        case_clock.now += ps_per_second;
        case_card.flush();
        EXPECT_EQ(sink.samples.size(), 49716u);
    }
}

// The core starts with the first listener, from the writes kept for it: a card that was written
// before anyone listened sounds as one listened to before its writes, even past the writes it
// keeps before it starts the core regardless.
TEST_F(AdlibCardTest, WritesBeforeTheFirstListenerSoundAsIfHeardFromTheStart)
{
    using Writes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
    Writes many(sine_a440, sine_a440 + std::size(sine_a440));
    for (int i = 0; i < 70'000; ++i) {  // notes on and off over changing pitches and levels
        many.push_back({0xA0, static_cast<std::uint8_t>(i * 7)});
        if (i % 97 == 0) many.push_back({0x43, static_cast<std::uint8_t>(i % 64)});
        if (i % 1013 == 0) many.push_back({0xB0, static_cast<std::uint8_t>(i & 1 ? 0x12 : 0x32)});
    }
    many.insert(many.end(), {{0x43, 0x00}, {0xB0, 0x32}});
    const Writes few(sine_a440, sine_a440 + std::size(sine_a440));
    for (const Writes* writes : std::initializer_list<const Writes*>{&few, &many}) {
        SCOPED_TRACE(writes->size());
        std::vector<std::int16_t> heard[2];
        for (const bool listen_first : {true, false}) {
            Clock case_clock;
            AdlibCard case_card(case_clock);
            Collector sink;
            if (listen_first) case_card.attach(sink);
            for (auto [reg, value] : *writes) {
                case_card.write_port(0x388, reg);
                case_card.write_port(0x389, value);
            }
            if (!listen_first) case_card.attach(sink);
            case_clock.now += ps_per_second / 10;
            case_card.flush();
            heard[listen_first] = sink.samples;
        }
        ASSERT_EQ(heard[0].size(), 4972u);
        EXPECT_TRUE(heard[0] == heard[1]) << "the late listener hears another sound";
        EXPECT_GT(*std::max_element(heard[0].begin(), heard[0].end()), 1000) << "no note";
    }
}

// The OPL2 picks a waveform only while register 01h bit 5 is set; a half sine has no negative half.
TEST_F(AdlibCardTest, WaveSelectTakesEffectOnlyWhileEnabled)
{
    using Writes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;
    struct Case {
        const char* what;
        Writes writes;
        bool negative_half;
    };
    const Case cases[] = {
        {"half sine without the enable bit", {{0xE3, 0x01}}, true},
        {"half sine with the enable bit", {{0x01, 0x20}, {0xE3, 0x01}}, false},
        {"wave written before the enable bit", {{0xE3, 0x01}, {0x01, 0x20}}, false},
        {"OPL3 wave number: its low two bits", {{0x01, 0x20}, {0xE3, 0x05}}, false},
        {"enable bit cleared again", {{0x01, 0x20}, {0xE3, 0x01}, {0x01, 0x00}}, true},
        {"both operators heard, the first one's wave written before the enable bit",
         {{0xC0, 0x01}, {0x40, 0x00}, {0xE0, 0x01}, {0xE3, 0x01}, {0x01, 0x20}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Clock case_clock;
        AdlibCard case_card(case_clock);
        Collector sink;
        case_card.attach(sink);
        auto write_reg = [&](std::uint8_t reg, std::uint8_t value) {
            case_card.write_port(0x388, reg);
            case_card.write_port(0x389, value);
        };
        for (auto [reg, value] : sine_a440) write_reg(reg, value);
        for (auto [reg, value] : c.writes) write_reg(reg, value);
        case_clock.now += ps_per_second / 10;
        case_card.flush();
        const int lowest = *std::min_element(sink.samples.begin() + 500, sink.samples.end());
        if (c.negative_half)
            EXPECT_LT(lowest, -1000);
        else
            EXPECT_GT(lowest, -50);
    }
}

using Writes = std::vector<std::pair<std::uint8_t, std::uint8_t>>;

// A plain 440 Hz carrier sine on channel n (its operators at n / 3 * 8 + n % 3 and 3 above).
Writes sine_on_channel(int n, std::uint8_t feedback_connection = 0x00)
{
    const auto op = static_cast<std::uint8_t>(n / 3 * 8 + n % 3);
    const auto car = static_cast<std::uint8_t>(op + 3);
    const auto ch = static_cast<std::uint8_t>(n);
    return {{std::uint8_t(0x20 + op), 0x01},
            {std::uint8_t(0x20 + car), 0x01},
            {std::uint8_t(0x40 + op), 0x3F},
            {std::uint8_t(0x40 + car), 0x00},
            {std::uint8_t(0x60 + op), 0xF0},
            {std::uint8_t(0x60 + car), 0xF0},
            {std::uint8_t(0x80 + op), 0x00},
            {std::uint8_t(0x80 + car), 0x00},
            {std::uint8_t(0xC0 + ch), feedback_connection},
            {std::uint8_t(0xA0 + ch), 0x44},
            {std::uint8_t(0xB0 + ch), 0x32}};
}

std::vector<std::int16_t> heard(const Writes& writes)
{
    Clock clock;
    AdlibCard card(clock);
    Collector sink;
    card.attach(sink);
    for (auto [reg, value] : writes) {
        card.write_port(0x388, reg);
        card.write_port(0x389, value);
    }
    clock.now += ps_per_second / 10;
    card.flush();
    return sink.samples;
}

// Each channel and operator register is the OPL2's own; the routing nibble an OPL3 keeps in
// C0h-C8h does not exist on it, while feedback and connection change the sound.
TEST_F(AdlibCardTest, EveryChannelSoundsAsAnOpl2s)
{
    for (int n : {1, 4, 8}) {
        SCOPED_TRACE(testing::Message() << "channel " << n);
        const std::vector<std::int16_t> plain = heard(sine_on_channel(n));
        EXPECT_GT(*std::max_element(plain.begin(), plain.end()), 1000) << "no note";
        EXPECT_EQ(heard(sine_on_channel(n, 0x30)), plain) << "the routing nibble was heard";
        const auto modulator_level = std::uint8_t(0x40 + n / 3 * 8 + n % 3);
        Writes modulated = sine_on_channel(n), added = sine_on_channel(n, 0x01);
        modulated.push_back({modulator_level, 0x00});
        added.push_back({modulator_level, 0x00});
        EXPECT_NE(heard(added), heard(modulated)) << "connection not heard";
        EXPECT_NE(heard(sine_on_channel(n, 0x0E)), plain) << "feedback not heard";
    }
}

// Rhythm mode's bass drum plays on channel 6 from register BDh alone.
TEST_F(AdlibCardTest, RhythmRegisterStrikesTheBassDrum)
{
    Writes drum = sine_on_channel(6);
    drum.back().second = 0x12;  // the channel itself keyed off
    const std::vector<std::int16_t> quiet = heard(drum);
    drum.push_back({0xBD, 0x30});
    EXPECT_NE(heard(drum), quiet);
}

}  // namespace
}  // namespace sim
