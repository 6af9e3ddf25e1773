// Reading a --keys-file: a readable regular file or a pipe, no larger than a script may be.
#pragma once

#include <filesystem>
#include <string>

namespace host {

// The file's contents into contents; returns why it cannot be read, or "".
std::string read_key_file(const std::filesystem::path& file, std::string& contents);

}  // namespace host
