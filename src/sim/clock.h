// Simulated time, and what each action of the program costs in it.
//
// Cost model: time moves only through the PC interface. A port access costs one ISA bus cycle
// of about 1 us (a 16-bit out to an 8-bit device is two of them); memory access and
// computation cost nothing; blocking calls (a key read, a BIOS wait) move the clock to the
// moment they end. Everything that depends on time (the beam, timer ticks, audio samples)
// is derived from the absolute value of `now`, so no rounding ever accumulates.
#pragma once

#include <cstdint>

namespace sim {

using picoseconds = std::int64_t;

inline constexpr picoseconds ps_per_us = 1'000'000;
inline constexpr picoseconds ps_per_ms = 1'000'000'000;
inline constexpr picoseconds ps_per_second = 1'000'000'000'000;

inline constexpr picoseconds port_access_cost = 1 * ps_per_us;
inline constexpr int port_accesses_per_out16 = 2;

struct Clock {
    picoseconds now = 0;
};

constexpr double to_seconds(picoseconds t)
{
    return static_cast<double>(t) / static_cast<double>(ps_per_second);
}

constexpr picoseconds from_seconds(double s)
{
    return static_cast<picoseconds>(s * static_cast<double>(ps_per_second) + 0.5);
}

}  // namespace sim
