// What the OPL2 saw, from a machine's port log: register writes with their times.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/clock.h"
#include "sim/machine.h"

struct ChipWrite {
    sim::picoseconds time;
    std::uint8_t reg;
    std::uint8_t value;
};

inline std::vector<ChipWrite> chip_writes(const std::vector<sim::PortAccess>& log)
{
    std::vector<ChipWrite> writes;
    std::uint8_t selected = 0;
    for (const sim::PortAccess& access : log) {
        if (!access.write) continue;
        if (access.port == 0x388) selected = static_cast<std::uint8_t>(access.value);
        if (access.port == 0x389)
            writes.push_back({access.time, selected, static_cast<std::uint8_t>(access.value)});
    }
    return writes;
}

inline bool touches_card(const std::vector<sim::PortAccess>& log)
{
    for (const sim::PortAccess& access : log)
        if (access.port == 0x388 || access.port == 0x389) return true;
    return false;
}

// The BIOS tick: tick k (k >= 1) falls k x 65536 / 1193182 s after power-on.
inline sim::picoseconds tick_time(std::int64_t k)
{
    return static_cast<sim::picoseconds>(static_cast<long double>(k) * 65536.0L *
                                         static_cast<long double>(sim::ps_per_second) / 1193182.0L);
}

inline std::int64_t ticks_before(sim::picoseconds t)
{
    std::int64_t k =
        static_cast<std::int64_t>(static_cast<long double>(t) * 1193182.0L /
                                  (65536.0L * static_cast<long double>(sim::ps_per_second)));
    while (tick_time(k + 1) < t) ++k;
    while (k > 0 && tick_time(k) >= t) --k;
    return k;
}
