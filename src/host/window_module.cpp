#include "host/window_module.h"

#include <cstdio>
#include <string>

#include "sim/module_file.h"

namespace host {

namespace {
constexpr int no_window_exit_code = 2;
}  // namespace

int run_in_window_module(sim::Machine& machine, void (*program_main)(),
                         const WindowOptions& options, RunWatch& watch)
{
    std::string error = "no window module";
    const auto entry = reinterpret_cast<WindowEntry>(
        sim::find_module_entry(window_module_name, window_entry_name, error));
    if (!entry) {
        std::fprintf(stderr,
                     "%s: cannot open a window (%s)\n"
                     "Run it with --headless to go without a window.\n",
                     options.title.c_str(), error.c_str());
        return no_window_exit_code;
    }
    // The module stays loaded: SDL's threads and exit handlers may outlive the call.
    return entry(machine, program_main, options, watch);
}

}  // namespace host
