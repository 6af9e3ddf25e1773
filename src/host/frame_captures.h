// Frames saved at simulated seconds (--capture), by the same rules for every front end: a capture
// at T takes the last frame completed at or before T (the first one, when none had ended by T;
// the final screen, when the run ended before T).
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "sim/clock.h"
#include "sim/frame.h"
#include "sim/machine.h"

namespace host {

class FrameCaptures {
public:
    // index: the capture's place in the list the captures were made from.
    using Save = std::function<void(std::size_t index, const sim::Frame& frame)>;

    FrameCaptures(const std::vector<double>& seconds, Save save);

    // Whether the frames from now on must be rendered for a capture that comes soon.
    bool needs_frames(sim::picoseconds now) const;
    bool pending() const { return !pending_.empty(); }
    // From the front end's frame call: saves the captures that are due.
    void on_frame(sim::picoseconds now, const sim::Frame* frame);
    // Once the program has ended: saves the captures still owed.
    void finish(sim::Machine& machine);
    // The screen as the run leaves it, settled once however often it is asked for.
    const sim::Frame& final_screen(sim::Machine& machine);

private:
    struct Pending {
        sim::picoseconds at;
        std::size_t index;
    };

    std::vector<Pending> pending_;  // in time order
    Save save_;
    sim::Frame held_;  // the last complete frame while a capture is near
    bool holding_ = false;
    const sim::Frame* settled_ = nullptr;
};

}  // namespace host
