#include "host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

OutputFile::OutputFile(const std::filesystem::path& path) : name_(path.string())
{
    // Not blocking at the open: a named pipe nobody reads is an error, not a hang.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd_ < 0) {
        fail(errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) == 0) seekable_ = S_ISREG(info.st_mode);
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) < 0) fail(errno);
}

OutputFile::~OutputFile()
{
    close();
}

void OutputFile::fail(int error_number)
{
    if (error_.empty()) error_ = "cannot write " + name_ + ": " + std::strerror(error_number);
}

bool OutputFile::write(const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (ok() && size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            break;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        size_ += static_cast<std::uint64_t>(n);
    }
    return ok();
}

bool OutputFile::write_at(std::uint64_t offset, const void* data, std::size_t size)
{
    if (fd_ < 0) return false;
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return ok();
}

void OutputFile::truncate(std::uint64_t size)
{
    // Only ever shortens a file: what it fails at leaves the longer file, which a reader of the
    // header still reads right.
    if (fd_ >= 0 && ::ftruncate(fd_, static_cast<off_t>(size)) == 0) size_ = size;
}

bool OutputFile::close()
{
    if (fd_ < 0) return ok();
    if (::close(fd_) != 0) fail(errno);
    fd_ = -1;
    return ok();
}

}  // namespace host
