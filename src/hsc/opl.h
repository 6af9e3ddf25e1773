// The OPL2 chip of an AdLib-compatible card at 388h/389h.
#pragma once

#include <cstdint>

#include "pc/opl_registers.h"

// The timer test: true when a card answers at 388h.
bool detect_opl();
// Writes value into reg, with the settling time the chip needs after each byte.
void write_opl(std::uint8_t reg, std::uint8_t value);
