#include "host/window_module.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace host {

namespace {

constexpr int no_window_exit_code = 2;

// Beside the executable in a build tree; in its own folder under an installed one.
void* open_module(std::string& error)
{
    std::error_code failed;
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
    for (const std::filesystem::path& path :
         {folder / window_module_name, folder / ZUZAD_WINDOW_MODULE_DIR / window_module_name}) {
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        if (const char* why = dlerror()) error = why;
    }
    return nullptr;
}

}  // namespace

int run_in_window_module(sim::Machine& machine, void (*program_main)(),
                         const WindowOptions& options, RunWatch& watch)
{
    std::string error = "no window module";
    void* module = open_module(error);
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
