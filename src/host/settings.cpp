#include "host/settings.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace host {

namespace fs = std::filesystem;

namespace {

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

std::string apply_setting(std::string_view name, std::string_view value, Options& options)
{
    if (name == "fullscreen") {
        if (value == "true" || value == "yes" || value == "1") {
            options.fullscreen = true;
        } else if (value == "false" || value == "no" || value == "0") {
            options.fullscreen = false;
        } else {
            return "fullscreen takes true or false";
        }
        return {};
    }
    if (name == "scale" && value == "auto") {
        options.scale = 0;
        return {};
    }
    if (name == "scale" || name == "scaling" || name == "aspect" || name == "volume") {
        std::string error = set_option(options, "--" + std::string(name), value);
        // The option's own message, for the file: "scale takes ..." rather than "--scale ...".
        if (error.rfind("--", 0) == 0) error.erase(0, 2);
        return error;
    }
    return "no setting is called " + std::string(name);
}

}  // namespace

fs::path settings_path()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Only an absolute XDG_CONFIG_HOME counts; otherwise the default under HOME.
    if (config && config[0] == '/') return fs::path(config) / "zuzad" / "settings.ini";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return fs::path(home) / ".config" / "zuzad" / "settings.ini";
    return {};
}

std::vector<std::string> apply_settings(std::string_view text, Options& options)
{
    std::vector<std::string> warnings;
    std::size_t number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        if (line.empty() || line[0] == '#' || line[0] == ';' || line[0] == '[') continue;
        const std::size_t equals = line.find('=');
        std::string problem = "a setting is written name = value";
        if (equals != std::string_view::npos)
            problem = apply_setting(trimmed(line.substr(0, equals)),
                                    trimmed(line.substr(equals + 1)), options);
        if (!problem.empty()) warnings.push_back("line " + std::to_string(number) + ": " + problem);
    }
    return warnings;
}

std::string settings_text(const Options& options)
{
    return "# joinform and idledrift: the window's settings; the command line overrides them\n"
           "scale = " +
           (options.scale == 0 ? std::string("auto") : std::to_string(options.scale)) +
           "\n"
           "fullscreen = " +
           (options.fullscreen ? "true" : "false") +
           "\n"
           "scaling = " +
           std::string(scaling_name(options.scaling)) +
           "\n"
           "aspect = " +
           std::string(aspect_name(options.aspect)) +
           "\n"
           "volume = " +
           std::to_string(options.volume) + "\n";
}

std::vector<std::string> read_settings(const fs::path& file, Options& options)
{
    std::error_code error;
    if (file.empty() || !fs::is_regular_file(file, error)) return {};
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> warnings = apply_settings(text, options);
    for (std::string& warning : warnings) warning = file.string() + " " + warning;
    return warnings;
}

std::string write_settings(const fs::path& file, const Options& options)
{
    if (file.empty()) return "cannot write the settings: neither XDG_CONFIG_HOME nor HOME is set";
    std::error_code error;
    fs::create_directories(file.parent_path(), error);
    if (error) return "cannot write " + file.string() + ": " + error.message();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << settings_text(options);
    if (!out.flush()) return "cannot write " + file.string();
    return {};
}

}  // namespace host
