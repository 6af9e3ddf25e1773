// What a user sets once for the window: scale, fullscreen, scaling, aspect, volume, kept in
// $XDG_CONFIG_HOME/zuzad/settings.ini (~/.config without it) as "name = value" lines. The
// command line overrides them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "host/command_line.h"

namespace host {

// The settings file's place; empty when neither XDG_CONFIG_HOME nor HOME says where.
std::filesystem::path settings_path();
// Sets options from the file's text; returns a warning for each line it cannot use.
std::vector<std::string> apply_settings(std::string_view text, Options& options);
// The file's text for options.
std::string settings_text(const Options& options);
// Reads the file into options if it exists; returns warnings ("FILE line N: ...").
std::vector<std::string> read_settings(const std::filesystem::path& file, Options& options);
// Writes the file (and its folder); returns an error, or "".
std::string write_settings(const std::filesystem::path& file, const Options& options);

}  // namespace host
