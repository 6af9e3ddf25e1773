// What drives a simulated PC: shows its frames, feeds its keys, paces it.
#pragma once

#include "sim/frame.h"

namespace sim {

class Machine;

class FrontEnd {
public:
    virtual ~FrontEnd() = default;
    // Called once a frame, at the start of vertical retrace, never inside an interrupt handler.
    // frame is null when that frame was not rendered (see Machine::set_rendering). A front end
    // may feed keys, take audio, pace to the wall clock, or call Machine::stop here.
    virtual void on_frame(Machine& machine, const Frame* frame) = 0;
};

}  // namespace sim
