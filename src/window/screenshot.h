// Pictures saved from the window: the frame on show at the VGA's own output size.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "sim/frame.h"

namespace host {

struct ScreenshotName {
    std::filesystem::path path;  // empty when none was found
    std::string error;           // why not
};

// The first of program-001.png, program-002.png, ... that does not exist in folder. Gives up
// at the first name the folder cannot answer for (it cannot be searched, say), and after
// 999999 names.
ScreenshotName next_screenshot_path(const std::filesystem::path& folder, std::string_view program);

struct SavedScreenshot {
    std::filesystem::path path;  // the file written
    std::string error;           // empty on success, else why not
};

// Saves frame under the next free name in the current folder.
SavedScreenshot save_screenshot(const sim::Frame& frame, std::string_view program);

}  // namespace host
