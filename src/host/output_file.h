// A file a run writes, with every write and the close checked: the first failure is kept,
// and nothing more is written after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace host {

class OutputFile {
public:
    explicit OutputFile(const std::filesystem::path& path);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Appends; false once anything failed.
    bool write(const void* data, std::size_t size);
    // Writes at offset without moving the end, as a header filled in at the close.
    bool write_at(std::uint64_t offset, const void* data, std::size_t size);
    // Cuts the file to size (after a failure, to what is known to be whole).
    void truncate(std::uint64_t size);
    // Closes; false if it or anything before failed.
    bool close();

    bool ok() const { return error_.empty(); }
    // A regular file, where a header can be filled in at the end (not a pipe or a device).
    bool seekable() const { return seekable_; }
    int descriptor() const { return fd_; }
    std::uint64_t size() const { return size_; }
    // "cannot write FILE: reason", or empty.
    const std::string& error() const { return error_; }

private:
    void fail(int error_number);

    std::string name_;
    int fd_ = -1;
    std::uint64_t size_ = 0;  // bytes appended successfully
    bool seekable_ = false;
    std::string error_;
};

}  // namespace host
