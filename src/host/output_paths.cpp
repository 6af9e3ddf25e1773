#include "host/output_paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

namespace fs = std::filesystem;

std::string check_output_path(const fs::path& file)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (fs::is_directory(status)) return "it is a folder";
    if (fs::exists(status)) {
        // A device or a pipe (/dev/stdout) is fine; a file must let us write it.
        if (::access(file.c_str(), W_OK) != 0) return std::strerror(errno);
        return {};
    }
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, error)) return "no folder " + folder.string();
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "cannot create files in " + folder.string() + ": " + std::strerror(errno);
    return {};
}

std::string check_output_paths(const Options& options)
{
    std::vector<fs::path> files;
    for (const Capture& capture : options.captures) files.push_back(capture.file);
    for (const auto& file : {options.screenshot, options.wav, options.vgm}) {
        if (file) files.push_back(*file);
    }
    if (options.text_dump && *options.text_dump != "-") files.push_back(*options.text_dump);
    for (const fs::path& file : files) {
        if (std::string reason = check_output_path(file); !reason.empty())
            return "cannot write " + file.string() + ": " + reason;
    }
    return {};
}

}  // namespace host
