#include "common/random.h"

#include "pc/pc.h"

std::uint32_t random_state;

std::uint16_t random_below(std::uint16_t n)
{
    random_state = random_state * 134775813u + 1u;
    // (state * n) div 2^32 from two 16 x 16 products, so no 64-bit arithmetic is needed.
    const std::uint32_t low = (random_state & 0xFFFFu) * n;
    const std::uint32_t high = (random_state >> 16) * n;
    return static_cast<std::uint16_t>((high + (low >> 16)) >> 16);
}

void start_random(std::uint32_t state)
{
    random_state = state;
}

void seed_random()
{
    const dos_time time = dos_get_time();
    const std::uint32_t low = static_cast<std::uint32_t>(time.hours) * 256u + time.minutes;
    const std::uint32_t high = static_cast<std::uint32_t>(time.seconds) * 256u + time.hundredths;
    random_state = (high << 16) | low;
}
