// The system timer: channel 0 of the 8253 at its BIOS setting, 1193182 Hz divided by 65536.
//
// Tick k falls at exactly floor(k * 65536 * 10^12 / 1193182) ps, computed from k alone, so an
// hour of ticks is as exact as the first. Like the interrupt controller, the timer holds one
// request while interrupts are disabled: ticks that fall meanwhile collapse into it.
#pragma once

#include <cstdint>

#include "sim/clock.h"

namespace sim {

class Timer {
public:
    static constexpr std::int64_t input_hz = 1'193'182;
    static constexpr std::int64_t divisor = 65'536;

    static picoseconds tick_time(std::int64_t k);

    // The time of the next tick still to come.
    picoseconds next_tick() const { return next_time_; }
    // The tick at next_tick() has fallen.
    void pass_tick();

    // A tick that fell while interrupts were disabled, waiting to be taken.
    bool request_pending() const { return pending_; }
    void set_request_pending(bool on) { pending_ = on; }

private:
    std::int64_t next_k_ = 1;
    picoseconds next_time_ = tick_time(1);
    bool pending_ = false;
};

}  // namespace sim
