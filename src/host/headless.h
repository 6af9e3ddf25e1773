// The headless front end: no window, no sound, simulated time as fast as the host runs it.
// Renders only the frames the run's watch needs, and ends runs that wait in vain for a key.
#pragma once

#include "host/run_watch.h"
#include "sim/frame.h"
#include "sim/front_end.h"
#include "sim/machine.h"

namespace host {

class HeadlessFrontEnd : public sim::FrontEnd {
public:
    explicit HeadlessFrontEnd(RunWatch& watch) : watch_(watch) {}

    // Before the run: rendering for the frames that matter from the start.
    void start(sim::Machine& machine);
    void on_frame(sim::Machine& machine, const sim::Frame* frame) override;

private:
    RunWatch& watch_;
};

}  // namespace host
