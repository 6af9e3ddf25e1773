// Keeping simulated time on the wall clock, and choosing which frames reach the display.
#pragma once

#include <cstdint>

#include "sim/clock.h"

namespace host {

using nanoseconds = std::int64_t;  // of the host's steady clock

inline constexpr nanoseconds ns_per_ms = 1'000'000;
// A stall longer than this (a suspended laptop, a debugger) is not raced through afterwards.
inline constexpr nanoseconds resync_after = 250 * ns_per_ms;

// Maps simulated time onto the wall clock: a simulated moment is due at the wall time where
// the run started plus the simulated time gone by since.
class WallPacer {
public:
    struct Step {
        nanoseconds due = 0;   // the wall time of this simulated moment
        nanoseconds wait = 0;  // how long to wait for it (0: due or late)
        bool resynced = false;
    };

    // For the simulated moment sim, seen at wall time now.
    Step step(sim::picoseconds sim, nanoseconds now);
    bool started() const { return started_; }
    // Where the wall clock is expected to stand at simulated time sim.
    nanoseconds due(sim::picoseconds sim) const;

private:
    bool started_ = false;
    nanoseconds wall_origin_ = 0;
    sim::picoseconds sim_origin_ = 0;
};

// Shows the newest frame once per display refresh. A vsync'd present waits for the display's
// next refresh; it is only started when that refresh comes before the next simulated frame is
// due (less the time to make that frame), so waiting for the display never delays the
// simulated PC. Frames that no refresh would show are dropped; a refresh without a new frame
// shows the last one again.
class PresentSchedule {
public:
    // refresh_period 0: unknown, every frame is shown.
    explicit PresentSchedule(nanoseconds refresh_period = 0) : refresh_(refresh_period) {}
    void set_refresh_period(nanoseconds refresh_period) { refresh_ = refresh_period; }
    nanoseconds refresh_period() const { return refresh_; }

    // Whether the frame on hand should be shown now, when the next one is due at next_due and
    // takes the simulated PC about work to make.
    bool should_present(nanoseconds now, nanoseconds next_due, nanoseconds work) const;
    // A present returned at time done: the display refreshed then (or will have).
    void presented(nanoseconds done)
    {
        last_refresh_ = done;
        refreshed_ = true;
    }

private:
    nanoseconds next_refresh(nanoseconds now) const;

    nanoseconds refresh_;
    nanoseconds last_refresh_ = 0;
    bool refreshed_ = false;
};

}  // namespace host
