#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "sim/module_file.h"
#include "sim/opl_core.h"

namespace sim {

namespace {

constexpr int missing_library_exit_code = 127;  // what the dynamic loader exits with

const OplCoreCalls* load_opl_core()
{
    std::string error = "no sound core module";
    const auto entry = reinterpret_cast<OplCoreEntry>(
        find_module_entry(opl_core_module_name, opl_core_entry_name, error));
    if (entry) return entry();
    std::fprintf(stderr, "%s: cannot load the FM sound core (%s)\n", program_invocation_short_name,
                 error.c_str());
    std::exit(missing_library_exit_code);
}

}  // namespace

// The module stays loaded for the rest of the process.
const OplCoreCalls& opl_core()
{
    static const OplCoreCalls* const calls = load_opl_core();
    return *calls;
}

}  // namespace sim
