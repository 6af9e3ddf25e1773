// Frames saved at simulated seconds, with the rules of the command line's --capture: a capture
// at T takes the last frame completed at or before T (the first one, when none had ended by T;
// the final screen, when the run ended before T).
#pragma once

#include <functional>
#include <vector>

#include "sim/clock.h"
#include "sim/frame.h"
#include "sim/machine.h"

namespace web {

class FrameCaptures {
public:
    using Save = std::function<void(double second, const sim::Frame& frame)>;

    FrameCaptures(std::vector<double> seconds, Save save);

    // Whether the frames from now on must be rendered for a capture that comes soon.
    bool needs_frames(sim::picoseconds now) const;
    void on_frame(sim::picoseconds now, const sim::Frame* frame);
    // Once the program has ended: the captures still owed.
    void finish(sim::Machine& machine);

private:
    struct Pending {
        sim::picoseconds at;
        double second;
    };

    std::vector<Pending> pending_;  // in time order
    Save save_;
    sim::Frame held_;
    bool holding_ = false;
};

}  // namespace web
