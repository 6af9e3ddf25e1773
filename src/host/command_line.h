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

// One --keys SCRIPT or --keys-file FILE; they are typed in the order given.
struct KeySource {
    bool from_file = false;
    std::string text;  // the script, or the file's name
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
    std::vector<KeySource> key_sources;
    bool sound_card = true;
    std::optional<std::filesystem::path> wav;  // record the card's output
    std::optional<std::filesystem::path> vgm;  // record the card's register writes
    std::vector<Capture> captures;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> text_dump;  // a file, or "-" for standard output
    std::optional<double> time_limit;  // none when given beyond the simulated clock's range
    std::filesystem::path directory = ".";
    bool help = false;
    bool version = false;
    std::vector<std::string> program_arguments;  // handed to the program, which ignores them
};

struct ParsedCommandLine {
    Options options;
    std::string error;  // empty when the command line is good
};

// The options start as given (the settings file's) and the command line changes them.
ParsedCommandLine parse_command_line(const std::vector<std::string_view>& arguments,
                                     Options start = {});
// Sets an option that takes a value, as "--name value" would; returns an error, or "".
std::string set_option(Options& options, std::string_view name, std::string_view value);
std::string usage(std::string_view program);

std::string_view scaling_name(Scaling scaling);
std::string_view aspect_name(Aspect aspect);

}  // namespace host
