#include "window/pacing.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "window/audio_output.h"

namespace host {
namespace {

constexpr sim::picoseconds ps_per_ms = sim::ps_per_ms;
constexpr nanoseconds ms = ns_per_ms;
constexpr nanoseconds start = 1'000 * ms;  // an arbitrary wall time for the first frame

TEST(WindowPacing, SimulatedTimeIsDueAtTheStartPlusItsElapsedTime)
{
    WallPacer pacer;
    EXPECT_EQ(pacer.step(5 * ps_per_ms, start).wait, 0);
    // Ahead of the wall clock: wait for it, exactly, whatever the frame rate.
    const auto ahead = pacer.step(5 * ps_per_ms + 14'268'100'000, start + 3 * ms);
    EXPECT_EQ(ahead.due, start + 14'268'100);
    EXPECT_EQ(ahead.wait, 14'268'100 - 3 * ms);
    // Behind by a moment: no wait, and the origin stays (the run catches up).
    const auto behind = pacer.step(105 * ps_per_ms, start + 150 * ms);
    EXPECT_EQ(behind.wait, 0);
    EXPECT_FALSE(behind.resynced);
    EXPECT_EQ(pacer.due(205 * ps_per_ms), start + 200 * ms);
}

TEST(WindowPacing, ALongStallResynchronisesInsteadOfRacing)
{
    WallPacer pacer;
    pacer.step(0, start);
    const auto stalled = pacer.step(100 * ps_per_ms, start + 100 * ms + resync_after + 1);
    EXPECT_TRUE(stalled.resynced);
    EXPECT_EQ(stalled.wait, 0);
    const nanoseconds resumed = start + 100 * ms + resync_after + 1;
    EXPECT_EQ(pacer.due(110 * ps_per_ms), resumed + 10 * ms);
    // Exactly at the limit it still catches up.
    WallPacer other;
    other.step(0, start);
    EXPECT_FALSE(other.step(0, start + resync_after).resynced);
}

// An hour of 70.09 Hz frames on a clock of the test's own: the window sleeps as told, wakes up
// to 0.5 ms late, and takes 1 ms to make each frame. Twice the host stalls: 200 ms is caught
// up within a few frames on the same schedule; 300 ms starts a new one. Nothing ever drifts.
TEST(WindowPacing, AnHourOfFramesNeverDriftsCatchesUpAShortLagAndResyncsAfterALongOne)
{
    constexpr sim::picoseconds frame = 14'268'187'123;  // not a whole number of nanoseconds
    constexpr std::int64_t frames = 70 * 3600;
    constexpr std::int64_t short_lag_at = 1000, long_lag_at = 2000;
    WallPacer pacer;
    nanoseconds now = start;
    nanoseconds origin = start;
    std::int64_t origin_frame = 0;
    int late_frames = 0;
    for (std::int64_t k = 0; k < frames; ++k) {
        if (k == short_lag_at) now += 200 * ms;
        if (k == long_lag_at) now += 300 * ms;
        const WallPacer::Step s = pacer.step(k * frame, now);
        if (k == long_lag_at) {
            ASSERT_TRUE(s.resynced);
            origin = now;
            origin_frame = k;
        } else {
            ASSERT_FALSE(s.resynced) << k;
        }
        // Due exactly at the origin plus the simulated time since, whatever came before.
        ASSERT_EQ(s.due, origin + (k - origin_frame) * frame / 1000) << k;
        ASSERT_EQ(s.wait, s.due > now ? s.due - now : 0) << k;
        if (k > short_lag_at && s.wait == 0) ++late_frames;
        now += s.wait + (k * 7919 % 500) * 1000 + ms;
    }
    EXPECT_GT(late_frames, 10) << "the short lag is raced through, not forgotten";
    EXPECT_LT(late_frames, 20) << "and caught up within a few frames";
}

// Frames of 70.09 Hz content shown on displays of other rates, vsync'd: the present returns at
// the refresh it waited for.
int presents_in_a_second(nanoseconds refresh, nanoseconds work)
{
    constexpr nanoseconds frame = 14'268'000;
    PresentSchedule schedule(refresh);
    schedule.presented(-1);  // the display refreshed just before the first frame
    nanoseconds next_refresh = refresh - 1;
    int presents = 0;
    for (nanoseconds due = 0; due < 1000 * ms; due += frame) {
        if (!schedule.should_present(due, due + frame, work)) continue;
        nanoseconds done = due;  // without a known refresh, a present returns at once
        if (refresh > 0) {
            while (next_refresh < due) next_refresh += refresh;
            done = next_refresh;
        }
        EXPECT_LE(done + work, due + frame) << "a present would delay the next frame";
        schedule.presented(done);
        ++presents;
    }
    return presents;
}

TEST(WindowPacing, PresentsAtMostOncePerRefreshWithoutDelayingTheSimulation)
{
    const int at_60 = presents_in_a_second(16'666'667, ms / 2);
    EXPECT_GE(at_60, 55);
    EXPECT_LE(at_60, 60);
    EXPECT_EQ(presents_in_a_second(8'333'333, ms / 2), 71);  // 120 Hz: every frame
    EXPECT_EQ(presents_in_a_second(6'944'444, 2 * ms), 71);  // 144 Hz
    EXPECT_EQ(presents_in_a_second(0, ms), 71);              // refresh unknown: every frame
}

TEST(WindowPacing, ALateRunStillShowsAPictureNowAndThen)
{
    PresentSchedule schedule(16'666'667);
    schedule.presented(0);
    // Far behind: the next frame is overdue, yet four refreshes on a frame is shown.
    EXPECT_FALSE(schedule.should_present(20 * ms, 5 * ms, ms));
    EXPECT_TRUE(schedule.should_present(67 * ms, 5 * ms, ms));
}

TEST(WindowAudioQueue, StartsAtTheTargetAndHoldsItThroughDrift)
{
    AudioQueueControl control(1200, 96);
    EXPECT_EQ(control.adjust(0, 700), 500);  // the first push is padded up to the target
    // The device runs 0.7% fast: the queue would sink, and the sound is stretched a little
    // (never more than 1%) to hold it.
    int queued = 1200;
    int added = 0;
    for (int frame = 0; frame < 2000; ++frame) {
        queued -= 690;  // the device took a little more than a frame's worth
        ASSERT_GT(queued, 0) << "ran dry at frame " << frame;
        const int change = control.adjust(queued, 685);
        EXPECT_LE(std::abs(change), 6);
        added += change;
        queued += 685 + change;
    }
    EXPECT_NEAR(queued, 1200, 200);
    EXPECT_GT(added, 9000);
}

TEST(WindowAudioQueue, ABacklogOrARunDryGoesStraightBackToTheTarget)
{
    AudioQueueControl control(1200, 96);
    control.adjust(0, 700);
    EXPECT_EQ(control.adjust(5000, 700), 1200 - 5700);
    EXPECT_EQ(control.reset_above(), 1200 + 8 * 96);
    EXPECT_EQ(control.adjust(0, 300), 900);
}

}  // namespace
}  // namespace host
