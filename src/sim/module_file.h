// The parts of the programs loaded only when a run needs them (the window, the sound core).
#pragma once

#include <string>

namespace sim {

// Opens the module file_name: beside the executable in a build tree, or in the programs' own
// folder under an installed one. Null when neither loads, with the loader's reason in error.
void* open_module(const char* file_name, std::string& error);

}  // namespace sim
