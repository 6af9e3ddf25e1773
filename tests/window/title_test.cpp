#include "window/title.h"

#include <gtest/gtest.h>

#include "window/audio_output.h"

namespace host {
namespace {

TEST(WindowTitle, TellsTheRunsStateAndANoteForAMoment)
{
    constexpr nanoseconds second = 1000 * ns_per_ms;
    WindowTitle title("idledrift");
    EXPECT_EQ(title.text(0), "idledrift");
    title.set_paused(true);
    EXPECT_EQ(title.text(0), "idledrift - paused");
    title.show_note("saved idledrift-001.png", 10 * second);
    EXPECT_EQ(title.text(10 * second), "idledrift - paused - saved idledrift-001.png");
    EXPECT_EQ(title.text(13 * second - 1), "idledrift - paused - saved idledrift-001.png");
    EXPECT_EQ(title.text(13 * second), "idledrift - paused");
    title.set_paused(false);
    EXPECT_EQ(title.text(13 * second), "idledrift");
    // The final screen: the only state then, whatever came before.
    title.set_paused(true);
    title.set_finished(true);
    EXPECT_EQ(title.text(20 * second), "idledrift - finished - press a key");
}

TEST(WindowVolume, ScalesTheCardsOutputAndNeverPastItsRange)
{
    struct Case {
        int percent;
        std::vector<std::int16_t> expected;
    };
    const std::vector<std::int16_t> loud = {32767, -32768, 1000, -1, 0};
    const Case cases[] = {
        {100, loud},           {50, {16383, -16384, 500, 0, 0}},
        {0, {0, 0, 0, 0, 0}},  {150, loud},  // out of range: never louder than the card
        {-5, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> samples = loud;
        scale_volume(samples.data(), samples.size(), c.percent);
        EXPECT_EQ(samples, c.expected) << c.percent << "%";
    }
}

}  // namespace
}  // namespace host
