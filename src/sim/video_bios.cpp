#include "sim/video_bios.h"

namespace sim {

VideoBios::VideoBios(Vga& vga, Memory& memory) : vga_(vga), memory_(memory) {}
void VideoBios::set_mode(std::uint8_t) {}
void VideoBios::set_cursor(std::uint8_t, std::uint8_t) {}
cursor_position VideoBios::cursor() const { return {0, 0}; }
std::uint8_t VideoBios::read_attribute() const { return 0x07; }
far_ptr VideoBios::font(std::uint8_t) const { return {0xC000, 0}; }

}  // namespace sim
