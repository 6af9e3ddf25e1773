// DOS's file and console services: files in the current directory, mapped onto a host folder,
// standard output to the host's, and the time of day from the host's clock.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "pc/pc_types.h"

namespace sim {

class Dos {
public:
    static constexpr std::uint16_t first_file_handle = 5;  // 0-4 are the standard devices
    static constexpr std::uint16_t handle_count = 20;      // FILES=20

    explicit Dos(std::filesystem::path directory);
    ~Dos();  // closes what the program left open, as DOS does at exit
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // A bare name in the current directory; an existing file is emptied.
    dos_result create(const char* name);
    dos_result write(std::uint16_t handle, const void* data, std::uint16_t count);
    dos_result close(std::uint16_t handle);
    static dos_time time_of_day();

    // Tests keep standard output instead of passing it to the host's.
    void capture_standard_output(bool on) { capturing_ = on; }
    const std::string& captured_output() const { return captured_; }

    const std::filesystem::path& directory() const { return directory_; }

private:
    std::filesystem::path host_path(const std::string& name) const;
    void write_console(int host_fd, const void* data, std::uint16_t count);

    std::filesystem::path directory_;
    std::array<int, handle_count> files_;  // host descriptors by handle; -1: free
    bool capturing_ = false;
    std::string captured_;
};

}  // namespace sim
