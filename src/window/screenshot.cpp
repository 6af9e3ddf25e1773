#include "window/screenshot.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "host/png_file.h"

namespace host {
namespace {

constexpr int most_names = 999999;

}  // namespace

ScreenshotName next_screenshot_path(const std::filesystem::path& folder, std::string_view program)
{
    for (int counter = 1; counter <= most_names; ++counter) {
        char number[16];
        std::snprintf(number, sizeof number, "-%03d.png", counter);
        std::filesystem::path path = folder / (std::string(program) + number);
        std::error_code error;
        const bool taken = std::filesystem::exists(path, error);
        if (error) {
            return {{},
                    "cannot look for a free screenshot name in " + folder.string() + ": " +
                        error.message()};
        }
        if (!taken) return {path, {}};
    }
    return {{}, "no free screenshot name left in " + folder.string()};
}

SavedScreenshot save_screenshot(const sim::Frame& frame, std::string_view program)
{
    ScreenshotName name = next_screenshot_path(".", program);
    if (name.path.empty()) return {{}, name.error};
    std::string error = write_png(name.path, frame);
    return {std::move(name.path), std::move(error)};
}

}  // namespace host
