// The parts of the programs loaded only when a run needs them (the window, the sound core).
#pragma once

#include <string>

namespace sim {

// The entry entry_name of the module file_name, which is looked for beside the executable in a
// build tree or in the programs' own folder under an installed one, and stays loaded. Null when
// neither loads or the entry is missing, with the loader's reason in error.
void* find_module_entry(const char* file_name, const char* entry_name, std::string& error);

}  // namespace sim
