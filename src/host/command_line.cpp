#include "host/command_line.h"

#include <charconv>
#include <cmath>
#include <functional>

namespace host {

namespace {

// Sets what an option means; returns an error, or an empty string.
using Apply = std::function<std::string(Options&, std::string_view value)>;

struct OptionSpec {
    std::string_view name;
    std::string_view value;  // what the value is called; empty for a flag
    std::string_view help;
    Apply apply;
};

std::optional<double> seconds(std::string_view text)
{
    double s = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), s);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(s) || s < 0)
        return std::nullopt;
    return s;
}

std::string capture(Options& options, std::string_view value)
{
    const std::size_t equals = value.find('=');
    const auto second = seconds(value.substr(0, equals));
    if (equals == std::string_view::npos || !second || equals + 1 == value.size())
        return "--capture takes T=FILE.png, T in simulated seconds";
    options.captures.push_back({*second, std::filesystem::path(value.substr(equals + 1))});
    return {};
}

std::string scale(Options& options, std::string_view value)
{
    int n = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (value.empty() || error != std::errc{} || end != value.data() + value.size() || n < 1 ||
        n > 16)
        return "--scale takes a whole number from 1 to 16";
    options.scale = n;
    return {};
}

std::string time_limit(Options& options, std::string_view value)
{
    const auto limit = seconds(value);
    if (!limit) return "--time-limit takes a number of simulated seconds";
    options.time_limit = *limit;
    return {};
}

// One entry an option.
const std::vector<OptionSpec>& option_table()
{
    static const std::vector<OptionSpec> table = {
        {"--headless", "", "no window and no audio device; simulated time runs as fast as it can",
         [](Options& o, std::string_view) {
             o.headless = true;
             return std::string();
         }},
        {"--scale", "N", "show the window's picture N times 640 x 480", scale},
        {"--fullscreen", "", "start in full screen (Alt+Enter switches)",
         [](Options& o, std::string_view) {
             o.fullscreen = true;
             return std::string();
         }},
        {"--keys", "SCRIPT", "type SCRIPT on the simulated keyboard",
         [](Options& o, std::string_view v) {
             o.keys = std::string(v);
             return std::string();
         }},
        {"--keys-file", "FILE", "the same, read from FILE (line ends are no keys)",
         [](Options& o, std::string_view v) {
             o.keys_file = std::filesystem::path(v);
             return std::string();
         }},
        {"--no-sound-card", "", "the simulated PC has no AdLib-compatible card",
         [](Options& o, std::string_view) {
             o.sound_card = false;
             return std::string();
         }},
        {"--wav", "FILE", "record the card's output: 16-bit PCM, mono, 49716 Hz",
         [](Options& o, std::string_view v) {
             o.wav = std::filesystem::path(v);
             return std::string();
         }},
        {"--vgm", "FILE", "record the card's register writes as a VGM file (YM3812)",
         [](Options& o, std::string_view v) {
             o.vgm = std::filesystem::path(v);
             return std::string();
         }},
        {"--capture", "T=FILE.png",
         "save the last complete frame at simulated second T (repeatable)", capture},
        {"--screenshot", "FILE.png", "save the screen as the run leaves it",
         [](Options& o, std::string_view v) {
             o.screenshot = std::filesystem::path(v);
             return std::string();
         }},
        {"--text-dump", "FILE",
         "at the end, write the text screen as UTF-8 (- for standard output)",
         [](Options& o, std::string_view v) {
             o.text_dump = std::string(v);
             return std::string();
         }},
        {"--time-limit", "T", "stop the run at simulated second T if it still runs (exit code 124)",
         time_limit},
        {"--dir", "DIR", "the program's current directory (default: this one)",
         [](Options& o, std::string_view v) {
             o.directory = std::filesystem::path(v);
             return std::string();
         }},
        {"--help", "", "show this help",
         [](Options& o, std::string_view) {
             o.help = true;
             return std::string();
         }},
        {"--version", "", "show the version",
         [](Options& o, std::string_view) {
             o.version = true;
             return std::string();
         }},
    };
    return table;
}

const OptionSpec* find_option(std::string_view name)
{
    for (const OptionSpec& spec : option_table()) {
        if (spec.name == name) return &spec;
    }
    return nullptr;
}

}  // namespace

ParsedCommandLine parse_command_line(const std::vector<std::string_view>& arguments)
{
    ParsedCommandLine parsed;
    for (std::size_t i = 0; i < arguments.size() && parsed.error.empty(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument.size() < 3 || argument.substr(0, 2) != "--") {
            parsed.options.program_arguments.emplace_back(argument);
            continue;
        }
        const std::size_t equals = argument.find('=');
        const OptionSpec* spec = find_option(argument.substr(0, equals));
        if (!spec) {
            parsed.error =
                "unknown option " + std::string(argument.substr(0, equals)) + " (see --help)";
            continue;
        }
        std::string_view value;
        if (spec->value.empty()) {
            if (equals != std::string_view::npos)
                parsed.error = std::string(spec->name) + " takes no value";
        } else if (equals != std::string_view::npos) {
            value = argument.substr(equals + 1);
        } else if (i + 1 < arguments.size()) {
            value = arguments[++i];
        } else {
            parsed.error = std::string(spec->name) + " needs " + std::string(spec->value);
        }
        if (parsed.error.empty()) parsed.error = spec->apply(parsed.options, value);
    }
    return parsed;
}

std::string usage(std::string_view program)
{
    std::string text = "usage: " + std::string(program) +
                       " [options]\n\n"
                       "Runs " +
                       std::string(program) + " on a simulated PC. Options:\n";
    for (const OptionSpec& spec : option_table()) {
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
        "{{ and }} are braces.\n\n"
        "In the window: Pause holds the program until the next key, Ctrl+Pause is\n"
        "Ctrl-Break; Alt+Enter switches full screen; Ctrl+F12 saves the picture on show\n"
        "as " +
        std::string(program) +
        "-001.png, -002.png, ... in the current folder; after the\n"
        "run its last screen stays until a key is pressed; closing the window during the run\n"
        "ends it at once (exit code 255).\n\n"
        "Exit code: the program's; 124 when the time limit or the key script ran out;\n"
        "2 for a bad command line or key script; 1 when a requested output could not be saved\n"
        "after a run that ended with 0.\n";
    return text;
}

}  // namespace host
