// What the window module exports: run_windowed by a name that dlsym can find.
#include "window/window.h"

extern "C" __attribute__((visibility("default"))) int zuzad_run_windowed(
    sim::Machine& machine, void (*program_main)(), const host::WindowOptions& options,
    host::RunWatch& watch)
{
    return host::run_windowed(machine, program_main, options, watch);
}

// The runner calls the entry through this type.
[[maybe_unused]] constexpr host::WindowEntry entry_has_its_type = &zuzad_run_windowed;
