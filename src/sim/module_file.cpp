/*
 * Locates a named entry in a shared module by trying two folders in turn, passing the loader's
 * reason back through error.
 */
#include "sim/module_file.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace sim {

namespace {

void* open_module(const char* file_name, std::string& error)
{
    std::error_code failed;
    const std::filesystem::path folder =
        std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
    for (const std::filesystem::path& path :
         {folder / file_name, folder / ZUZAD_MODULE_DIR / file_name}) {
        // RTLD_NOW makes an unresolved symbol fail here rather than in the middle of a run.
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return module;
        // A second failure overwrites the first, so the caller sees the last reason.
        if (const char* why = dlerror()) error = why;
    }
    return nullptr;
}

}  // namespace

void* find_module_entry(const char* file_name, const char* entry_name, std::string& error)
{
    void* module = open_module(file_name, error);
    if (!module) return nullptr;
    void* entry = dlsym(module, entry_name);
    if (!entry)
        if (const char* why = dlerror()) error = why;
    return entry;
}

}  // namespace sim
