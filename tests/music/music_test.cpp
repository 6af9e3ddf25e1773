#include "music/music.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "chip_log.h"
#include "pc/pc.h"
#include "runtime/program.h"
#include "sim/machine.h"

namespace {

class MusicTest : public ::testing::Test {
protected:
    sim::Machine m;
    std::vector<sim::PortAccess> log;
    far_ptr before{};

    void SetUp() override
    {
        before = dos_get_vector(0x1C);
        m.set_port_log(&log);
    }
    void TearDown() override
    {
        m.set_port_log(nullptr);
        music_shutdown();
    }
    bool all_keyed_off(const std::vector<ChipWrite>& writes)
    {
        for (int channel = 0; channel < 9; ++channel) {
            int key_byte = -1;
            for (const ChipWrite& w : writes)
                if (w.reg == 0xB0 + channel) key_byte = w.value;
            if (key_byte < 0 || (key_byte & 0x20)) return false;
        }
        return true;
    }
    bool any_key_on(const std::vector<ChipWrite>& writes)
    {
        for (const ChipWrite& w : writes)
            if (w.reg >= 0xB0 && w.reg <= 0xB8 && (w.value & 0x20)) return true;
        return false;
    }
};

TEST_F(MusicTest, InitSearchesForTheCardThenWaits30Ms)
{
    music_player = {embedded_song, true, true};  // what a run cut short may leave behind
    music_init();
    const auto writes = chip_writes(log);
    ASSERT_GE(writes.size(), 6u);
    EXPECT_EQ(writes[0].reg, 0x04);
    EXPECT_EQ(writes[0].value, 0x60);
    EXPECT_EQ(writes[1].value, 0x80);
    EXPECT_GE(m.now() - log.back().time, 30 * sim::ps_per_ms);
    EXPECT_EQ(music_player.song, nullptr);
    EXPECT_FALSE(music_player.playing);
    EXPECT_FALSE(music_player.fading);
}

TEST_F(MusicTest, ShutdownAfterInitAloneChangesNoVectorAndWritesNothing)
{
    music_init();
    log.clear();
    music_shutdown();
    EXPECT_FALSE(touches_card(log));
    EXPECT_TRUE(dos_get_vector(0x1C) == before);
}

TEST_F(MusicTest, StartWithoutSongAndFadeWhenNotPlayingDoNothing)
{
    music_init();
    log.clear();
    music_start();
    music_fade();
    EXPECT_FALSE(touches_card(log));
    EXPECT_TRUE(dos_get_vector(0x1C) == before);
    EXPECT_FALSE(music_player.playing || music_player.fading);
}

// init, set song, start, fade, shutdown: the run's order.
TEST_F(MusicTest, TheRunPlaysFadesAndStops)
{
    music_init();
    music_set_song(embedded_song);
    EXPECT_EQ(music_player.song, embedded_song);
    EXPECT_FALSE(music_player.playing);
    log.clear();
    music_start();
    EXPECT_TRUE(music_player.playing);
    EXPECT_FALSE(dos_get_vector(0x1C) == before);
    EXPECT_FALSE(any_key_on(chip_writes(log)));
    log.clear();
    m.wait_until(tick_time(ticks_before(m.now()) + 1) + 5 * sim::ps_per_ms);
    EXPECT_TRUE(any_key_on(chip_writes(log))) << "row 0 on the first tick";

    log.clear();
    music_start();  // while playing: nothing
    EXPECT_FALSE(touches_card(log));

    m.spend(3 * sim::ps_per_second);
    music_fade();
    EXPECT_FALSE(music_player.playing);
    EXPECT_TRUE(music_player.fading);
    m.spend(sim::ps_per_second);

    log.clear();
    music_shutdown();
    EXPECT_TRUE(dos_get_vector(0x1C) == before);
    EXPECT_TRUE(all_keyed_off(chip_writes(log)));
    EXPECT_FALSE(music_player.playing || music_player.fading);
    log.clear();
    m.spend(sim::ps_per_second);
    EXPECT_FALSE(touches_card(log));
}

// Whatever ends a playback, the next start plays the song from the top at full volume.
TEST_F(MusicTest, AfterAStopOrAFadeTheNextStartPlaysAtFullVolume)
{
    struct stop_case {
        const char* name;
        bool fade_first;
        void (*stop)();  // null: none, the start itself ends the fade
    };
    const stop_case cases[] = {
        {"set song while playing", false, [] { music_set_song(embedded_song); }},
        {"set song while fading", true, [] { music_set_song(embedded_song); }},
        {"shutdown while playing", false, music_shutdown},
        {"start while fading", true, nullptr},
    };
    for (const stop_case& c : cases) {
        SCOPED_TRACE(c.name);
        music_init();
        music_set_song(embedded_song);
        music_start();
        m.spend(sim::ps_per_second);
        if (c.fade_first) {
            music_fade();
            m.spend(sim::ps_per_second);
        }
        if (c.stop != nullptr) {
            log.clear();
            c.stop();
            EXPECT_TRUE(dos_get_vector(0x1C) == before);
            EXPECT_TRUE(all_keyed_off(chip_writes(log)));
            EXPECT_FALSE(music_player.playing || music_player.fading);
        }
        log.clear();
        music_start();
        EXPECT_TRUE(music_player.playing);
        EXPECT_FALSE(music_player.fading);
        int lead_carrier = -1;
        for (const ChipWrite& w : chip_writes(log))
            if (w.reg == 0x43) lead_carrier = w.value;
        EXPECT_EQ(lead_carrier, embedded_song[2]) << "instrument 0 at its own level";
        log.clear();
        m.spend(sim::ps_per_second);
        for (const ChipWrite& w : chip_writes(log)) {
            if (w.reg == 0x43) {
                EXPECT_EQ(w.value, embedded_song[2]) << "no fade any more";
            }
        }
        music_shutdown();
    }
}

TEST_F(MusicTest, EveryEndOfTheProgramStopsThePlayer)
{
    music_init();
    music_set_song(embedded_song);
    music_start();
    m.spend(sim::ps_per_second);
    log.clear();
    EXPECT_THROW(end_program(5), sim::ProgramEnd);
    EXPECT_TRUE(dos_get_vector(0x1C) == before);
    EXPECT_TRUE(all_keyed_off(chip_writes(log)));
}

TEST(MusicWithoutCard, EveryOperationCompletesSilently)
{
    sim::Machine m(sim::MachineConfig{.sound_card = false});
    const far_ptr before = dos_get_vector(0x1C);
    music_init();
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    music_set_song(embedded_song);
    music_start();
    m.spend(2 * sim::ps_per_second);
    music_fade();
    m.spend(2 * sim::ps_per_second);
    music_shutdown();
    m.set_port_log(nullptr);
    EXPECT_FALSE(touches_card(log));
    EXPECT_TRUE(dos_get_vector(0x1C) == before);
}

}  // namespace
