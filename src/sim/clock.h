// Simulated time, and what each action of the program costs in it.
//
// Cost model (the one place it is kept):
// - Time moves only through the PC interface. Memory access and computation cost nothing.
// - A port access costs one ISA bus cycle, port_access_cost; a 16-bit out is two of them. The
//   access takes effect at the current time, then the clock advances by its cost.
// - The keyboard BIOS's status call (int 16h, AH = 01h) costs one port access too, so that a
//   program that polls it alone still sees time pass.
// - Blocking calls (a key read with an empty buffer, the BIOS wait) move the clock from event to
//   event until they can return.
// - Every advance delivers, at their exact times and in time order, the events it crosses:
//   timer ticks, scripted key presses, the start of vertical retrace. An event at time t is
//   delivered by the advance that reaches t. What a handler spends comes on top.
// - Fast-forward: a read of 3DAh that repeats the previous PC-interface call exactly (the same
//   port, no other call in between) and returns the same value as that call moves the clock
//   in one step to the last whole port-cost step before the VGA's status next changes, or
//   before the step that would cross the next event, whichever is sooner. Stepping one read
//   at a time would have read the same value at every step skipped, so the values a polling
//   loop sees, and when, are exactly those of stepping.
// Everything that depends on time (the beam, timer ticks, audio samples) is derived from the
// absolute value of `now`, so no rounding ever accumulates.
#pragma once

#include <cstdint>
#include <limits>

namespace sim {

using picoseconds = std::int64_t;

inline constexpr picoseconds ps_per_us = 1'000'000;
inline constexpr picoseconds ps_per_ms = 1'000'000'000;
inline constexpr picoseconds ps_per_second = 1'000'000'000'000;
// A time that never comes.
inline constexpr picoseconds never = std::numeric_limits<picoseconds>::max();

inline constexpr picoseconds port_access_cost = 1 * ps_per_us;
inline constexpr int port_accesses_per_out16 = 2;
inline constexpr picoseconds key_status_cost = port_access_cost;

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
