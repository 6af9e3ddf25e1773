// The window's one entry point: the runner opens a window through this alone. The window is a
// module of its own (with SDL behind it), loaded only when a window opens, so that a headless run
// maps none of it; window_entry_name is the one symbol the module exports.
#pragma once

#include <string>

#include "host/command_line.h"
#include "host/run_watch.h"

namespace sim {
class Machine;
}  // namespace sim

namespace host {

struct WindowOptions {
    std::string title;
    int scale = 0;  // 0: the largest that fits the desktop
    bool fullscreen = false;
    Scaling scaling = Scaling::sharp;
    Aspect aspect = Aspect::four_by_three;
    int volume = 100;  // percent of the card's own level
};

// Opens a window titled after the program and runs it there. Without a display, says so on
// standard error and returns 2.
int run_windowed(sim::Machine& machine, void (*program_main)(), const WindowOptions& options,
                 RunWatch& watch);

using WindowEntry = int (*)(sim::Machine& machine, void (*program_main)(),
                            const WindowOptions& options, RunWatch& watch);
inline constexpr char window_entry_name[] = "zuzad_run_windowed";
inline constexpr char window_module_name[] = "zuzad_window.so";

}  // namespace host
