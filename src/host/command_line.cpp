#include "host/command_line.h"

#include <array>
#include <charconv>
#include <cmath>
#include <variant>

#include "host/decimal_number.h"
#include "host/key_script.h"
#include "host/nearest_name.h"
#include "host/time_range.h"

namespace host {

namespace {

// What an option does: set a flag, take a file name, or read its value (returns an error, or
// an empty string).
struct Flag {
    bool Options::*member;
    bool value = true;
};
using FileName = std::optional<std::filesystem::path> Options::*;
using Parse = std::string (*)(Options&, std::string_view value);

struct OptionSpec {
    std::string_view name;
    std::string_view value;  // what the value is called; empty for a flag
    std::string_view help;
    std::variant<Flag, FileName, Parse> action;
};

std::optional<double> seconds(std::string_view text)
{
    const std::optional<double> s = parse_decimal(text);
    if (!s || !std::isfinite(*s) || *s < 0) return std::nullopt;
    return s;
}

std::optional<int> whole_number(std::string_view text, int least, int most)
{
    int n = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || n < least ||
        n > most)
        return std::nullopt;
    return n;
}

bool ends_in_png(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".png";
}

std::string capture(Options& options, std::string_view value)
{
    const std::size_t equals = value.find('=');
    const auto second = seconds(value.substr(0, equals));
    if (equals == std::string_view::npos || !second || equals + 1 == value.size())
        return "--capture takes T=FILE.png, T in simulated seconds";
    if (*second > last_simulated_second) return beyond_the_clock("--capture T");
    const std::filesystem::path file(value.substr(equals + 1));
    if (!ends_in_png(file)) return "--capture " + file.string() + ": the name must end in .png";
    options.captures.push_back({*second, file});
    return {};
}

std::string screenshot(Options& options, std::string_view value)
{
    const std::filesystem::path file(value);
    if (!ends_in_png(file)) return "--screenshot " + file.string() + ": the name must end in .png";
    options.screenshot = file;
    return {};
}

std::string scale(Options& options, std::string_view value)
{
    const auto n = whole_number(value, 1, 16);
    if (!n) return "--scale takes a whole number from 1 to 16";
    options.scale = *n;
    return {};
}

std::string volume(Options& options, std::string_view value)
{
    const auto n = whole_number(value, 0, 100);
    if (!n) return "--volume takes a whole number from 0 to 100";
    options.volume = *n;
    return {};
}

constexpr std::array<Scaling, 3> scalings = {Scaling::sharp, Scaling::nearest, Scaling::integer};
constexpr std::array<Aspect, 2> aspects = {Aspect::four_by_three, Aspect::square};

std::string scaling(Options& options, std::string_view value)
{
    for (const Scaling s : scalings) {
        if (value == scaling_name(s)) {
            options.scaling = s;
            return {};
        }
    }
    return "--scaling takes sharp, nearest or integer";
}

std::string aspect(Options& options, std::string_view value)
{
    for (const Aspect a : aspects) {
        if (value == aspect_name(a)) {
            options.aspect = a;
            return {};
        }
    }
    return "--aspect takes 4:3 or square";
}

std::string keys(Options& options, std::string_view value)
{
    options.key_sources.push_back({false, std::string(value)});
    return {};
}

std::string keys_file(Options& options, std::string_view value)
{
    options.key_sources.push_back({true, std::string(value)});
    return {};
}

std::string text_dump(Options& options, std::string_view value)
{
    options.text_dump = std::filesystem::path(value);
    return {};
}

std::string time_limit(Options& options, std::string_view value)
{
    const auto limit = seconds(value);
    if (!limit) return "--time-limit takes a number of simulated seconds";
    // Further than the clock goes: no limit, as the user means.
    options.time_limit = *limit > last_simulated_second ? std::nullopt : limit;
    return {};
}

std::string directory(Options& options, std::string_view value)
{
    options.directory = std::filesystem::path(value);
    return {};
}

constexpr OptionSpec option_table[] = {
    {"--headless", "", "no window and no audio device; simulated time runs as fast as it can",
     Flag{&Options::headless}},
    {"--scale", "N", "show the window's picture N times 640 x 480", scale},
    {"--fullscreen", "", "start in full screen (Alt+Enter switches)", Flag{&Options::fullscreen}},
    {"--scaling", "MODE", "sharp (default), nearest or integer: how the picture is enlarged",
     scaling},
    {"--aspect", "RATIO", "4:3 (default) or square pixels", aspect},
    {"--volume", "N", "the sound's volume, 0 to 100 (default 100)", volume},
    {"--write-settings", "", "save scale, full screen, scaling, aspect and volume as defaults",
     Flag{&Options::write_settings}},
    {"--keys", "SCRIPT", "type SCRIPT on the simulated keyboard (repeatable)", keys},
    {"--keys-file", "FILE", "the same, read from FILE (line ends are no keys)", keys_file},
    {"--no-sound-card", "", "the simulated PC has no AdLib-compatible card",
     Flag{&Options::sound_card, false}},
    {"--wav", "FILE", "record the card's output: 16-bit PCM, mono, 49716 Hz", &Options::wav},
    {"--vgm", "FILE", "record the card's register writes as a VGM file (YM3812)", &Options::vgm},
    {"--capture", "T=FILE.png", "save the last complete frame at simulated second T (repeatable)",
     capture},
    {"--screenshot", "FILE.png", "save the screen as the run leaves it", screenshot},
    {"--text-dump", "FILE", "at the end, write the text screen as UTF-8 (- for standard output)",
     text_dump},
    {"--time-limit", "T", "stop the run at simulated second T if it still runs (exit code 124)",
     time_limit},
    {"--dir", "DIR", "the program's current directory (default: this one)", directory},
    {"--help", "", "show this help (also -h)", Flag{&Options::help}},
    {"--version", "", "show the version", Flag{&Options::version}},
};

const OptionSpec* find_option(std::string_view name)
{
    for (const OptionSpec& spec : option_table) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

std::string unknown_option(std::string_view name)
{
    std::vector<std::string_view> names;
    for (const OptionSpec& spec : option_table) names.push_back(spec.name);
    if (const auto near = nearest_name(name, names))
        return "unknown option " + std::string(name) + ": did you mean " + std::string(*near) + "?";
    return "unknown option " + std::string(name) + " (see --help)";
}

std::string apply(const OptionSpec& spec, Options& options, std::string_view value)
{
    if (const auto* flag = std::get_if<Flag>(&spec.action)) {
        options.*(flag->member) = flag->value;
    } else if (const auto* file = std::get_if<FileName>(&spec.action)) {
        options.*(*file) = std::filesystem::path(value);
    } else {
        return std::get<Parse>(spec.action)(options, value);
    }
    return {};
}

class Parser {
public:
    Parser(const std::vector<std::string_view>& arguments, Options start) : arguments_(arguments)
    {
        parsed_.options = std::move(start);
    }

    ParsedCommandLine parse()
    {
        for (i_ = 0; i_ < arguments_.size() && parsed_.error.empty(); ++i_) step(arguments_[i_]);
        return std::move(parsed_);
    }

private:
    void step(std::string_view argument)
    {
        const std::string_view name = argument.substr(0, argument.find('='));
        if (argument == "-h") {
            parsed_.options.help = true;
        } else if (argument.size() >= 3 && argument.substr(0, 2) == "--") {
            option(argument);
        } else if (name.size() >= 2 && name[0] == '-' && find_option("-" + std::string(name))) {
            // -fullscreen: one of ours with one dash, never meant for the program
            parsed_.error = "unknown option " + std::string(name) + ": did you mean -" +
                            std::string(name) + "?";
        } else {
            parsed_.options.program_arguments.emplace_back(argument);
        }
    }

    void option(std::string_view argument)
    {
        const std::size_t equals = argument.find('=');
        const OptionSpec* spec = find_option(argument.substr(0, equals));
        if (!spec) {
            parsed_.error = unknown_option(argument.substr(0, equals));
            return;
        }
        std::string_view value;
        if (spec->value.empty()) {
            if (equals != std::string_view::npos)
                parsed_.error = std::string(spec->name) + " takes no value";
        } else if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i_ + 1 < arguments_.size()) {
            value = arguments_[++i_];
        } else {
            parsed_.error = std::string(spec->name) + " needs " + std::string(spec->value);
        }
        if (parsed_.error.empty()) parsed_.error = apply(*spec, parsed_.options, value);
    }

    const std::vector<std::string_view>& arguments_;
    std::size_t i_ = 0;
    ParsedCommandLine parsed_;
};

}  // namespace

std::string_view scaling_name(Scaling scaling)
{
    switch (scaling) {
        case Scaling::nearest:
            return "nearest";
        case Scaling::integer:
            return "integer";
        case Scaling::sharp:
            break;
    }
    return "sharp";
}

std::string_view aspect_name(Aspect aspect)
{
    return aspect == Aspect::square ? "square" : "4:3";
}

ParsedCommandLine parse_command_line(const std::vector<std::string_view>& arguments, Options start)
{
    return Parser(arguments, std::move(start)).parse();
}

std::string set_option(Options& options, std::string_view name, std::string_view value)
{
    const OptionSpec* spec = find_option(name);
    if (!spec || spec->value.empty()) return "no option " + std::string(name) + " takes a value";
    return apply(*spec, options, value);
}

std::string usage(std::string_view program)
{
    std::string text = "usage: " + std::string(program) +
                       " [options]\n\n"
                       "Runs " +
                       std::string(program) + " on a simulated PC. Options:\n";
    for (const OptionSpec& spec : option_table) {
        std::string left = "  " + std::string(spec.name);
        if (!spec.value.empty()) left += " " + std::string(spec.value);
        if (left.size() < 26) left.resize(26, ' ');
        text += left + " " + std::string(spec.help) + "\n";
    }
    text +=
        "\nKey scripts: printable characters type themselves; {Enter} {Backspace} {Esc} {Tab}\n"
        "{Up} {Down} {Left} {Right} {Home} {End} {PgUp} {PgDn} {Ins} {Del} {F1}..{F12};\n"
        "{#N} the key with character code N; {Ctrl-Break}, once every key before it\n"
        "was read; {Pause}, which holds the program until the next key; {Enter*7} repeats;\n"
        "{wait S} holds the next key until S seconds after the key before it was read;\n"
        "{{ and }} are braces. Names are case-blind. A run's scripts together hold at most\n" +
        std::to_string(most_script_keys) + " keys, a script file at most " +
        std::to_string(most_script_bytes >> 20) +
        " MiB.\n\n"
        "Settings: scale, fullscreen, scaling, aspect and volume are read from\n"
        "$XDG_CONFIG_HOME/zuzad/settings.ini (~/.config when unset); the command line\n"
        "overrides them, and --write-settings saves those in force there.\n\n"
        "In the window: Pause holds the program until the next key, Ctrl+Pause is\n"
        "Ctrl-Break; Alt+Enter switches full screen; Ctrl+F12 saves the picture on show\n"
        "as " +
        std::string(program) +
        "-001.png, -002.png, ... in the current folder; after the\n"
        "run its last screen stays until a key is pressed; closing the window during the run\n"
        "ends it at once (exit code 255).\n\n"
        "Exit code: the program's; 124 when the time limit or the key script ran out;\n"
        "2 for a bad command line, key script or output path; 1 when a requested output could\n"
        "not be saved"
        " after a run that ended with 0.\n";
    return text;
}

}  // namespace host
