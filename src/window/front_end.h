// The window as the simulated PC's front end: a run in real time with picture, sound and keys.
#pragma once

#include <string>
#include <vector>

#include "host/run_watch.h"
#include "sim/front_end.h"
#include "window/display.h"
#include "window/key_mapping.h"
#include "window/window.h"

namespace sim {
class AdlibCard;
class Machine;
}  // namespace sim

namespace host {

class WindowSession;

class WindowFrontEnd : public sim::FrontEnd {
public:
    WindowFrontEnd(WindowSession& session, RunWatch& watch) : session_(session), watch_(watch) {}
    void on_frame(sim::Machine& machine, const sim::Frame* frame) override;
    // Whether the run ended because the window was closed.
    bool closed() const { return closed_; }
    // After the run: the card's sound goes nowhere any more.
    void stop_listening();

private:
    void play_sound(sim::AdlibCard* card);

    WindowSession& session_;
    RunWatch& watch_;
    sim::AdlibCard* listening_ = nullptr;
    bool closed_ = false;
};

// Runs program_main on machine in session's window, saving what watch asks for (the frames
// still owed once the run ends). When the program ended by itself, its final screen stays on
// show until a key or a close. Returns the program's exit code, 255 when the window was closed
// during the run, 124 at the time limit.
int run_in_window(sim::Machine& machine, void (*program_main)(), WindowSession& session,
                  RunWatch& watch);

}  // namespace host
