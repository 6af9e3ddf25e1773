#include "sim/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <system_error>

#include "sim/dos_errors.h"

namespace sim {

namespace {

dos_result failed(std::uint16_t code)
{
    return {0, code};
}
dos_result done(std::uint16_t value)
{
    return {value, 0};
}

// A bare name: no drive, no path, no parent, none of the characters DOS refuses in a name.
bool bare_name(std::string_view name)
{
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return false;
    }
    return name.find_first_of("\"*+,/:;<=>?[\\]|") == std::string_view::npos;
}

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// What stops a create before any open: DOS has no links, FIFOs, sockets or devices, so any of
// them is refused like a folder, never followed or opened; and the read-only attribute (no
// write permission bits: root may write anything, DOS's attribute stops everyone).
bool in_the_way(const std::filesystem::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return false;
    return !S_ISREG(status.st_mode) || (status.st_mode & 0222) == 0;
}

struct OpenedFile {
    int fd;
    std::uint16_t error;  // the DOS error code; 0: fd is open
};

// The host file of a create, emptied, and only ever a plain file. No-follow and non-blocking:
// a link or a FIFO put there since the check is never written through or waited on.
OpenedFile open_plain_file(const std::filesystem::path& path)
{
    if (in_the_way(path)) return {-1, dos_error::access_denied};
    const int fd =
        ::open(path.c_str(),
               O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        const int host_error = errno;
        if (in_the_way(path)) return {-1, dos_error::access_denied};
        return {-1, dos_failure(DosCall::create, host_error).code};
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return {-1, dos_error::access_denied};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, 0};
}

}  // namespace

Dos::Dos(std::filesystem::path directory) : directory_(std::move(directory))
{
    files_.fill(-1);
    // A file-size limit (ulimit -f) is a full disk to the program, not the end of the process.
    std::signal(SIGXFSZ, SIG_IGN);
}

Dos::~Dos()
{
    for (int& fd : files_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

// DOS names are case-blind: an existing file that differs only in case is the same file.
std::filesystem::path Dos::host_path(const std::string& name) const
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(directory_, error)) {
        const std::string existing = entry.path().filename().string();
        if (same_name(existing, name)) return entry.path();
    }
    return directory_ / name;
}

dos_result Dos::create(const char* name)
{
    const std::string bare(name);
    if (!bare_name(bare)) return failed(dos_error::path_not_found);
    std::uint16_t handle = first_file_handle;
    while (handle < handle_count && files_[handle] >= 0) ++handle;
    if (handle == handle_count) return failed(dos_error::too_many_open_files);

    const OpenedFile opened = open_plain_file(host_path(bare));
    if (opened.error != 0) return failed(opened.error);
    files_[handle] = opened.fd;
    return done(handle);
}

dos_result Dos::write(std::uint16_t handle, const void* data, std::uint16_t count)
{
    if (handle == 1 || handle == 2) {
        write_console(handle, data, count);
        return done(count);
    }
    if (handle == 0 || handle == 3 || handle == 4) return done(count);  // CON input, AUX, PRN
    if (handle >= handle_count || files_[handle] < 0) return failed(dos_error::invalid_handle);

    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint16_t written = 0;
    while (written < count) {
        const ssize_t n = ::write(files_[handle], bytes + written, count - written);
        if (n > 0) {
            written = static_cast<std::uint16_t>(written + n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        const DosFailure failure = dos_failure(DosCall::write, n < 0 ? errno : ENOSPC);
        if (failure.disk_full) break;
        return failed(failure.code);
    }
    return done(written);
}

dos_result Dos::close(std::uint16_t handle)
{
    if (handle < first_file_handle) return done(0);  // closing a standard device does nothing
    if (handle >= handle_count || files_[handle] < 0) return failed(dos_error::invalid_handle);
    const int fd = files_[handle];
    files_[handle] = -1;
    if (::close(fd) != 0 && errno != EINTR) return failed(dos_failure(DosCall::close, errno).code);
    return done(0);
}

void Dos::write_console(int host_fd, const void* data, std::uint16_t count)
{
    if (capturing_) {
        captured_.append(static_cast<const char*>(data), count);
        return;
    }
    std::FILE* out = host_fd == 2 ? stderr : stdout;
    std::fwrite(data, 1, count, out);
    std::fflush(out);
}

dos_time Dos::time_of_day()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto since_second = now - std::chrono::system_clock::from_time_t(seconds);
    const auto hundredths =
        std::chrono::duration_cast<std::chrono::milliseconds>(since_second).count() / 10;
    return {static_cast<std::uint8_t>(local.tm_hour), static_cast<std::uint8_t>(local.tm_min),
            static_cast<std::uint8_t>(local.tm_sec),
            static_cast<std::uint8_t>(hundredths < 0 ? 0 : hundredths % 100)};
}

}  // namespace sim
