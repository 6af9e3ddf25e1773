// The random integer: a 32-bit linear congruential state.
#pragma once

#include <cstdint>

extern std::uint32_t random_state;

// state = state * 134775813 + 1, then (state * n) div 2^32: 0 to n - 1.
std::uint16_t random_below(std::uint16_t n);
// A given state: 0 is the state a freshly loaded program has.
void start_random(std::uint32_t state);
// From the DOS clock: low word hours * 256 + minutes, high word seconds * 256 + hundredths.
void seed_random();
