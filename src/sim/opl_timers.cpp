#include "sim/opl_timers.h"

#include "pc/opl_registers.h"

namespace sim {

// Overflows reload from the count register, so a count written while the timer runs takes
// effect from the next period on.
void OplTimers::Timer::catch_up(picoseconds now)
{
    if (!running || now < next_overflow) return;
    if (!masked) expired = true;
    next_overflow += period();
    if (next_overflow <= now) next_overflow += ((now - next_overflow) / period() + 1) * period();
}

void OplTimers::Timer::start(picoseconds now)
{
    running = true;
    next_overflow = now + period();
}

void OplTimers::catch_up(picoseconds now)
{
    for (Timer& timer : timers_) timer.catch_up(now);
}

void OplTimers::write(picoseconds now, std::uint8_t reg, std::uint8_t value)
{
    catch_up(now);
    if (reg == opl_timer_1 || reg == opl_timer_2) {
        timers_[reg - opl_timer_1].count = value;
        return;
    }
    if (reg != opl_timer_control) return;
    if (value & opl_timer_reset_flags) {  // every other bit is ignored
        for (Timer& timer : timers_) timer.expired = false;
        return;
    }
    const bool start_bits[2] = {(value & opl_timer_1_start) != 0, (value & opl_timer_2_start) != 0};
    const bool mask_bits[2] = {(value & opl_timer_1_mask) != 0, (value & opl_timer_2_mask) != 0};
    for (int i = 0; i < 2; ++i) {
        Timer& timer = timers_[i];
        timer.masked = mask_bits[i];
        if (!start_bits[i])
            timer.running = false;
        else if (!timer.running)
            timer.start(now);
    }
}

std::uint8_t OplTimers::status(picoseconds now)
{
    catch_up(now);
    const bool t1 = timers_[0].expired;
    const bool t2 = timers_[1].expired;
    constexpr std::uint8_t idle_bits = 0x06;
    return static_cast<std::uint8_t>(((t1 || t2) ? opl_status_irq : 0) |
                                     (t1 ? opl_status_timer_1 : 0) | (t2 ? opl_status_timer_2 : 0) |
                                     idle_bits);
}

}  // namespace sim
