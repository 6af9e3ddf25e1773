// The files a run will write (--capture, --screenshot, --text-dump, --wav, --vgm), checked
// before it starts, so that a typo costs no run.
#pragma once

#include <filesystem>
#include <string>

#include "host/command_line.h"

namespace host {

// Why file cannot be written ("PATH: reason"), or empty when it looks writable.
std::string check_output_path(const std::filesystem::path& file);
// The first output of options that cannot be written, as "cannot write PATH: reason"; or empty.
std::string check_output_paths(const Options& options);

}  // namespace host
