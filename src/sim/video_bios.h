// The video BIOS (int 10h): mode sets as a VGA BIOS does them, the cursor, the ROM font.
#pragma once

#include <cstdint>

#include "pc/pc_types.h"

namespace sim {

class Vga;
class Memory;

class VideoBios {
public:
    VideoBios(Vga& vga, Memory& memory);  // puts the ROM font into memory

    // AH = 00h for modes 03h and 13h: standard registers, default palette, memory cleared,
    // BIOS data area (mode, columns, cursor) updated. Other modes are ignored.
    void set_mode(std::uint8_t mode);
    void set_cursor(std::uint8_t row, std::uint8_t column);  // AH = 02h, page 0
    cursor_position cursor() const;                          // AH = 03h, page 0
    std::uint8_t read_attribute() const;                     // AH = 08h, text mode, page 0
    far_ptr font(std::uint8_t which) const;                  // AX = 1130h; BH = 06h is 8 x 16

private:
    void clear_text();
    void load_font();
    bool text_mode() const;

    Vga& vga_;
    Memory& memory_;
};

}  // namespace sim
