// Who listens to the sound card: takers of its samples and watchers of its register writes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "sim/clock.h"

namespace sim {

// The OPL2's own output rate: its 3.579545 MHz clock divided by 72.
inline constexpr std::int64_t opl_sample_rate = 49716;

// Takes the card's output, mono, at opl_sample_rate; sample n stands at n / opl_sample_rate s.
class AudioSink {
public:
    virtual ~AudioSink() = default;
    virtual void take_samples(const std::int16_t* mono, std::size_t count) = 0;
};

// Sees every data write to the card with its time: the register last selected and the value.
class RegisterObserver {
public:
    virtual ~RegisterObserver() = default;
    virtual void register_written(picoseconds time, std::uint8_t reg, std::uint8_t value) = 0;
};

// How many sample instants n * (1 s / rate) lie before time, from the absolute value of time.
constexpr std::int64_t samples_before(picoseconds time, std::int64_t rate)
{
    if (time <= 0) return 0;
    const std::int64_t seconds = time / ps_per_second;
    const std::int64_t rest = time % ps_per_second;  // rest * rate stays well inside 64 bits
    return seconds * rate + (rest * rate + ps_per_second - 1) / ps_per_second;
}

}  // namespace sim
