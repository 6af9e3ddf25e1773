#include "sim/timer.h"

namespace sim {

namespace {
__extension__ typedef __int128 int128;
}

picoseconds Timer::tick_time(std::int64_t k)
{
    // k * 65536 * 10^12 overflows 64 bits after about 140 s; 128 bits last for ever.
    const int128 scaled = static_cast<int128>(k) * divisor * ps_per_second;
    return static_cast<picoseconds>(scaled / input_hz);
}

void Timer::pass_tick()
{
    ++next_k_;
    next_time_ = tick_time(next_k_);
}

}  // namespace sim
