// The simulated PC's command line, the same for both programs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct Capture {
    double second;
    std::filesystem::path file;
};

// How the window fills its area with the 640 x 400 (or 720 x 400) picture.
enum class Scaling {
    sharp,    // the nearest whole multiple, then smoothly to the final size: even rows, crisp
    nearest,  // nearest neighbour straight to the final size
    integer,  // whole multiples only, with borders
};
enum class Aspect { four_by_three, square };

struct Options {
    bool headless = false;
    int scale = 0;  // the window's whole-number scale; 0: the largest that fits the desktop
    bool fullscreen = false;
    Scaling scaling = Scaling::sharp;
    Aspect aspect = Aspect::four_by_three;
    int volume = 100;  // percent
    bool write_settings = false;
    std::optional<std::string> keys;
    std::optional<std::filesystem::path> keys_file;
    bool sound_card = true;
    std::optional<std::filesystem::path> wav;  // record the card's output
    std::optional<std::filesystem::path> vgm;  // record the card's register writes
    std::vector<Capture> captures;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::string> text_dump;  // a file, or "-" for standard output
    std::optional<double> time_limit;
    std::filesystem::path directory = ".";
    bool help = false;
    bool version = false;
    std::vector<std::string> program_arguments;  // handed to the program, which ignores them
};

struct ParsedCommandLine {
    Options options;
    std::string error;  // empty when the command line is good
};

ParsedCommandLine parse_command_line(const std::vector<std::string_view>& arguments);
std::string usage(std::string_view program);

}  // namespace host
