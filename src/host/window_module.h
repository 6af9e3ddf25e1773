// The window, from its module: opened only when a run asks for a window.
#pragma once

#include "window/window.h"

namespace host {

// Loads the window module (beside the executable, or where it is installed) and runs the program
// in its window; when the module cannot be loaded, says why and returns 2.
int run_in_window_module(sim::Machine& machine, void (*program_main)(),
                         const WindowOptions& options, RunWatch& watch);

}  // namespace host
