// The one table from host errors to what DOS would report for them.
#pragma once

#include <cstdint>

namespace sim {

namespace dos_error {
inline constexpr std::uint16_t path_not_found = 3;
inline constexpr std::uint16_t too_many_open_files = 4;
inline constexpr std::uint16_t access_denied = 5;
inline constexpr std::uint16_t invalid_handle = 6;
inline constexpr std::uint16_t insufficient_memory = 8;
// Critical errors, as the extended error codes of the critical-error handler.
inline constexpr std::uint16_t write_protected = 19;
inline constexpr std::uint16_t not_ready = 21;
inline constexpr std::uint16_t write_fault = 29;
inline constexpr std::uint16_t general_failure = 31;
}  // namespace dos_error

struct DosFailure {
    std::uint16_t code;  // the DOS error code
    // DOS has no error code for a full disk: a write then writes fewer bytes than asked.
    bool disk_full;
};

enum class DosCall { create, write, close };

// What DOS reports when call fails on the host with host_errno.
DosFailure dos_failure(DosCall call, int host_errno);

}  // namespace sim
