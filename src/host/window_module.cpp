#include "host/window_module.h"

#include <dlfcn.h>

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
    void* module = sim::open_module(window_module_name, error);
    const auto entry =
        module ? reinterpret_cast<WindowEntry>(dlsym(module, window_entry_name)) : nullptr;
    if (!entry) {
        std::fprintf(stderr,
                     "%s: cannot open a window (%s)\n"
                     "Run it with --headless to go without a window.\n",
                     options.title.c_str(), module ? dlerror() : error.c_str());
        return no_window_exit_code;
    }
    // The module stays loaded: SDL's threads and exit handlers may outlive the call.
    return entry(machine, program_main, options, watch);
}

}  // namespace host
