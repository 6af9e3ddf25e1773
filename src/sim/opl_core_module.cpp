// What the sound core's module exports: its table by a name that dlsym can find.
#include "sim/opl_core.h"

extern "C" __attribute__((visibility("default"))) const sim::OplCoreCalls* zuzad_opl_core()
{
    return &sim::linked_opl_core();
}

// The loader calls the entry through this type.
[[maybe_unused]] constexpr sim::OplCoreEntry entry_has_its_type = &zuzad_opl_core;
