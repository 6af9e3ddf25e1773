// Pictures saved from the window: the frame on show at the VGA's own output size.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "sim/frame.h"

namespace host {

// The first of program-001.png, program-002.png, ... that does not exist in folder.
std::filesystem::path next_screenshot_path(const std::filesystem::path& folder,
                                           std::string_view program);

// Saves frame under the next free name in the current folder; empty on success, else why not.
std::string save_screenshot(const sim::Frame& frame, std::string_view program);

}  // namespace host
