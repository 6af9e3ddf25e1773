#include "window/screenshot.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "host/png_file.h"

namespace host {

std::filesystem::path next_screenshot_path(const std::filesystem::path& folder,
                                           std::string_view program)
{
    for (int counter = 1;; ++counter) {
        char number[16];
        std::snprintf(number, sizeof number, "-%03d.png", counter);
        std::filesystem::path path = folder / (std::string(program) + number);
        std::error_code error;
        if (!std::filesystem::exists(path, error) && !error) return path;
    }
}

std::string save_screenshot(const sim::Frame& frame, std::string_view program)
{
    return write_png(next_screenshot_path(".", program), frame);
}

}  // namespace host
