// A VGA on a bare clock, driven the way a program drives it, for the VGA and BIOS tests.
#pragma once

#include <cmath>
#include <cstdint>

#include "sim/clock.h"
#include "sim/frame.h"
#include "sim/memory.h"
#include "sim/vga.h"
#include "sim/vga_tables.h"
#include "sim/video_bios.h"

namespace sim::test {

// Mode 13h and 03h both run 449 lines of 100 characters.
constexpr double line_13h = 800e12 / 25.175e6;  // picoseconds
constexpr double line_03h = 900e12 / 28.322e6;
constexpr int total_lines = 449;
constexpr int retrace_line = 412;

struct VgaRig {
    Clock clock;
    Vga vga{clock};
    Memory memory{vga};
    VideoBios bios{vga, memory};

    void out(std::uint16_t port, std::uint8_t value) { vga.write_port(port, value); }
    std::uint8_t in(std::uint16_t port) { return vga.read_port(port); }
    void crtc(std::uint8_t index, std::uint8_t value)
    {
        out(0x3D4, index);
        out(0x3D5, value);
    }
    void attribute(std::uint8_t index, std::uint8_t value)
    {
        in(0x3DA);
        out(0x3C0, index);
        out(0x3C0, value);
        out(0x3C0, 0x20);
    }
    void set_dac(std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b)
    {
        out(0x3C8, index);
        out(0x3C9, r);
        out(0x3C9, g);
        out(0x3C9, b);
    }
    void go(picoseconds t)
    {
        clock.now = t;
        vga.catch_up();
    }
    // Runs to the start of the next vertical retrace; returns the time of the following line 0.
    picoseconds to_retrace(double line = line_13h)
    {
        go(vga.next_retrace_start(clock.now));
        return clock.now + std::llround((total_lines - retrace_line) * line);
    }
    // Renders from the next frame on and returns the time at which that frame's line 0 starts.
    picoseconds start_rendered_frame(double line = line_13h)
    {
        vga.set_rendering(true);
        return to_retrace(line);
    }
    const Frame& rendered_frame(double line = line_13h)
    {
        start_rendered_frame(line);
        to_retrace(line);
        return vga.frame();
    }
};

inline std::uint32_t pixel(const Frame& f, int x, int y)
{
    return f.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(f.width) +
                    static_cast<std::size_t>(x)];
}

}  // namespace sim::test
