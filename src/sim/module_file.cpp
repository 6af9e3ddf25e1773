#include "sim/module_file.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace sim {

void* open_module(const char* file_name, std::string& error)
{
    std::error_code failed;
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
    for (const std::filesystem::path& path :
         {folder / file_name, folder / ZUZAD_MODULE_DIR / file_name}) {
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        if (const char* why = dlerror()) error = why;
    }
    return nullptr;
}

}  // namespace sim
