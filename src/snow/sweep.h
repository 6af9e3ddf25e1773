// The background sweep: DAC entry 0 climbs through a band of values and back, line by line.
#pragma once

#include <cstdint>

extern std::int16_t sweep_level;  // the band's peak, 0 to 63
extern std::int16_t sweep_step;   // +1 or -1
extern std::uint16_t sweep_tint;  // 0: red stays dark (green-blue); 1: green stays dark

// The band as it first shows: level 0 and climbing, green-blue.
void start_sweep();
// DAC entries 1 to 15: the flakes' grey ramp, 4 * i (the name the program has always used).
void set_doza_ramp();
// Returns at the start of the next blanking interval, horizontal or vertical (the
// display-disabled bit of input status 1: clear, then set).
void wait_blanking_start();
// One band from the beam's position on, with interrupts off; entry 0 is black afterwards.
void sweep_background();
// After each frame: the level bounces between 0 and 63; each return to 0 flips the tint.
void advance_sweep();
