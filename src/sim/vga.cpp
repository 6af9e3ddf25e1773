#include "sim/vga.h"

namespace sim {

Vga::Vga(const Clock& clock) : clock_(clock) {}

bool Vga::owns_port(std::uint16_t port)
{
    return (port >= 0x3C0 && port <= 0x3CF) || port == 0x3D4 || port == 0x3D5 || port == 0x3DA ||
           port == 0x3B4 || port == 0x3B5 || port == 0x3BA;
}

std::uint8_t Vga::read_port(std::uint16_t) { return 0xFF; }
void Vga::write_port(std::uint16_t, std::uint8_t) {}
std::uint8_t Vga::read_memory(std::uint32_t) { return 0; }
void Vga::write_memory(std::uint32_t, std::uint8_t) {}
picoseconds Vga::next_retrace_start(picoseconds after) const { return after + 14'268'000'000; }
void Vga::catch_up() {}
void Vga::set_rendering(bool) {}
std::uint8_t Vga::plane_byte(int, std::uint16_t) const { return 0; }
void Vga::set_plane_byte(int, std::uint16_t, std::uint8_t) {}
std::uint8_t Vga::sequencer(std::uint8_t) const { return 0; }
std::uint8_t Vga::crtc(std::uint8_t) const { return 0; }
std::uint8_t Vga::graphics(std::uint8_t) const { return 0; }
std::uint8_t Vga::attribute(std::uint8_t) const { return 0; }
std::uint8_t Vga::misc_output() const { return 0; }
std::array<std::uint8_t, 3> Vga::dac_entry(int) const { return {0, 0, 0}; }
std::uint16_t Vga::latched_start_address() const { return 0; }

}  // namespace sim
