// Runs the built programs as a user would: in a fresh temporary folder, with arguments, and
// collects what they left behind.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "temp_folder.h"

namespace e2e {

using test_support::TempFolder;

struct RunResult {
    int exit_code = -1;  // -1: killed after the wall-clock limit, or killed by a signal
    std::string out;     // standard output
    std::string err;     // standard error
    std::shared_ptr<TempFolder> folder;  // the program's current directory, kept while this lives

    const std::filesystem::path& dir() const { return folder->path(); }
    bool has_file(std::string_view name) const;
    // The file's bytes, or "" when it is missing.
    std::string file(std::string_view name) const;
};

struct RunSetup {
    // Called with the folder before the program starts: put files there, change permissions.
    std::function<void(const std::filesystem::path& folder)> prepare;
    // The program's file-size limit in bytes, as ulimit -f sets it (none: the harness's own).
    std::optional<std::uint64_t> file_size_limit{};
    // A safety net only: runs are bounded by --time-limit, not by the wall clock.
    std::chrono::seconds wall_limit{120};
};

// Environment variables for the programs started while it lives (a preloaded library and its
// settings); the earlier values come back with its end. A preloaded library also needs a
// sanitizer's runtime not to insist on coming first.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(std::vector<std::pair<std::string, std::string>> settings)
    {
        settings.emplace_back("ASAN_OPTIONS", "verify_asan_link_order=0");
        for (const auto& [name, value] : settings) {
            const char* old = std::getenv(name.c_str());
            earlier_.push_back({name, old != nullptr, old != nullptr ? old : ""});
            setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~ScopedEnvironment()
    {
        for (const Earlier& e : earlier_) {
            if (e.was_set) {
                setenv(e.name.c_str(), e.value.c_str(), 1);
            } else {
                unsetenv(e.name.c_str());
            }
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct Earlier {
        std::string name;
        bool was_set;
        std::string value;
    };
    std::vector<Earlier> earlier_;
};

// Runs the executable `program` ("joinform", "idledrift") with arguments, in a new folder.
RunResult run_program(std::string_view program, const std::vector<std::string>& arguments,
                      const RunSetup& setup = {});

struct ImageSize {
    int width;
    int height;
    bool operator==(const ImageSize&) const = default;
};
// The size a PNG file says it has; nothing if it is no PNG.
std::optional<ImageSize> png_size(const std::filesystem::path& file);

// A saved frame, 0xRRGGBB per dot.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> dots;
    std::uint32_t at(int x, int y) const { return dots[std::size_t(y) * width + x]; }
};
// The frame in a PNG file; a test failure and an empty picture if it cannot be read.
Picture read_picture(const std::filesystem::path& file);

// A DAC colour of 6-bit components as a saved frame shows it.
std::uint32_t rgb8(int r, int g, int b);

// Text split at line feeds (a last line feed ends the last line).
std::vector<std::string> lines(const std::string& text);

}  // namespace e2e
