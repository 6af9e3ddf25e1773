#include "host/key_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/key_script.h"

namespace host {

namespace {

std::string kind_refused(const struct stat& info)
{
    if (S_ISDIR(info.st_mode)) return "it is a folder";
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) return "it is no regular file or pipe";
    return {};
}

}  // namespace

std::string read_key_file(const std::filesystem::path& file, std::string& contents)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return std::strerror(errno);
    if (std::string refused = kind_refused(info); !refused.empty()) return refused;
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    std::string problem;
    if (::fstat(fd, &info) != 0 || !kind_refused(info).empty()) problem = "it changed while opened";
    char chunk[1 << 16];
    contents.clear();
    while (problem.empty()) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) problem = std::strerror(errno);
        if (n <= 0) break;
        contents.append(chunk, static_cast<std::size_t>(n));
        if (contents.size() > most_script_bytes)
            problem = "it holds more than " + std::to_string(most_script_bytes >> 20) + " MiB";
    }
    ::close(fd);
    return problem;
}

}  // namespace host
