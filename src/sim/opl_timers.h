// The OPL2's two timers and its status register, computed from simulated time.
#pragma once

#include <cstdint>

#include "sim/clock.h"

namespace sim {

class OplTimers {
public:
    // Timer 1's and timer 2's counts and the timer control.
    void write(picoseconds now, std::uint8_t reg, std::uint8_t value);
    // Bit 7 either flag, bit 6 timer 1, bit 5 timer 2; the low bits read 06h as an idle OPL2's.
    std::uint8_t status(picoseconds now);

private:
    struct Timer {
        picoseconds step;
        std::uint8_t count = 0;
        bool running = false;
        bool masked = false;
        bool expired = false;
        picoseconds next_overflow = 0;

        picoseconds period() const { return (256 - count) * step; }
        void catch_up(picoseconds now);
        void start(picoseconds now);
    };

    void catch_up(picoseconds now);

    Timer timers_[2] = {{80 * ps_per_us}, {320 * ps_per_us}};
};

}  // namespace sim
