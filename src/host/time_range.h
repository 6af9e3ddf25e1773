// How far the simulated clock reaches, for the times users give (--time-limit, --capture,
// {wait S}).
#pragma once

#include <string>
#include <string_view>

#include "sim/clock.h"

namespace host {

inline constexpr std::int64_t last_simulated_whole_second = sim::never / sim::ps_per_second;
inline constexpr double last_simulated_second = static_cast<double>(last_simulated_whole_second);
inline constexpr sim::picoseconds last_simulated_time =
    last_simulated_whole_second * sim::ps_per_second;

// The message for a time past the clock's range.
inline std::string beyond_the_clock(std::string_view what)
{
    return std::string(what) + " is beyond the simulated clock's range (at most " +
           std::to_string(last_simulated_whole_second) + " s)";
}

}  // namespace host
