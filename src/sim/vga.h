// The VGA: four 64 KB planes, the register sets, the DAC, and a beam that scans the picture out
// one line at a time as it passes, with the state in force at that moment.
#pragma once

#include <array>
#include <cstdint>

#include "sim/clock.h"
#include "sim/frame.h"
#include "sim/port_device.h"

namespace sim {

class Vga : public PortDevice {
public:
    explicit Vga(const Clock& clock);

    // Ports 3C0h-3CFh, 3D4h, 3D5h, 3DAh (and their 3Bxh monochrome twins, which answer FFh).
    static bool owns_port(std::uint16_t port);
    std::uint8_t read_port(std::uint16_t port) override;
    void write_port(std::uint16_t port, std::uint8_t value) override;

    // Processor access to the window A0000h-BFFFFh (offset from A0000h), through the
    // sequencer's and graphics controller's addressing (chain-4, odd/even, map mask).
    std::uint8_t read_memory(std::uint32_t offset);
    void write_memory(std::uint32_t offset, std::uint8_t value);

    // The beam. The time of the next start of vertical retrace strictly after `after`.
    picoseconds next_retrace_start(picoseconds after) const;
    // Brings the beam up to clock.now: latches, and scans out the lines it passed if rendering.
    // The VGA also does this itself before any change of its state.
    void catch_up();
    // The last frame scanned out completely (valid after the retrace that ended it).
    const Frame& frame() const { return frame_; }
    // Whether the frames from the next one on are scanned out.
    void set_rendering(bool on);

    // Direct views, for the BIOS, the front ends and tests.
    std::uint8_t plane_byte(int plane, std::uint16_t offset) const;
    void set_plane_byte(int plane, std::uint16_t offset, std::uint8_t value);
    std::uint8_t sequencer(std::uint8_t index) const;
    std::uint8_t crtc(std::uint8_t index) const;
    std::uint8_t graphics(std::uint8_t index) const;
    std::uint8_t attribute(std::uint8_t index) const;
    std::uint8_t misc_output() const;
    std::array<std::uint8_t, 3> dac_entry(int index) const;  // 6-bit red, green, blue
    // The start address and pel panning in force for the frame now on show.
    std::uint16_t latched_start_address() const;

private:
    const Clock& clock_;
    Frame frame_;
    // (the rest is the implementation's)
};

}  // namespace sim
