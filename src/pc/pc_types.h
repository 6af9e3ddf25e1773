// The types of the PC interface (pc/pc.h), for code that speaks of them without calling it.
// Freestanding.
#pragma once

#include <cstdint>

// A real-mode address.
struct far_ptr {
    std::uint16_t segment;
    std::uint16_t offset;
};

constexpr bool operator==(far_ptr a, far_ptr b)
{
    return a.segment == b.segment && a.offset == b.offset;
}

// An interrupt handler: a plain function, entered with interrupts disabled.
using interrupt_handler = void (*)();

// What the video BIOS says of the cursor (int 10h AH = 03h).
struct cursor_position {
    std::uint8_t row;
    std::uint8_t column;
};

// A DOS call's outcome: value (a handle, a byte count) when error is 0, else the DOS error code.
struct dos_result {
    std::uint16_t value;
    std::uint16_t error;
};
constexpr std::uint16_t dos_stdout = 1;

// What DOS says of the time of day (int 21h AH = 2Ch).
struct dos_time {
    std::uint8_t hours;
    std::uint8_t minutes;
    std::uint8_t seconds;
    std::uint8_t hundredths;
};
