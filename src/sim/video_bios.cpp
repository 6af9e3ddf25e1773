// The video BIOS: mode sets as a VGA BIOS does them, the cursor, and the ROM font.
#include "sim/video_bios.h"

#include <array>

#include "pc/vga_registers.h"
#include "sim/memory.h"
#include "sim/rom_font.h"
#include "sim/vga.h"
#include "sim/vga_tables.h"

namespace sim {

namespace {
constexpr far_ptr rom_font_address{0xC000, 0x1000};
constexpr std::uint32_t rom_start = 0xC0000;
constexpr std::uint32_t text_window = 0xB8000;
constexpr std::uint16_t text_plane_bytes = 0x8000;  // the 32 KB window
constexpr std::uint8_t keep_memory = 0x80;          // mode number bit 7

// BIOS data area.
constexpr std::uint32_t bda_mode = 0x449;
constexpr std::uint32_t bda_columns = 0x44A;
constexpr std::uint32_t bda_page_size = 0x44C;
constexpr std::uint32_t bda_page_start = 0x44E;
constexpr std::uint32_t bda_cursor_positions = 0x450;  // 8 pages: column, row
constexpr std::uint32_t bda_cursor_shape = 0x460;
constexpr std::uint32_t bda_page = 0x462;
constexpr std::uint32_t bda_crtc_port = 0x463;
constexpr std::uint32_t bda_rows = 0x484;  // rows - 1
constexpr std::uint32_t bda_char_height = 0x485;

struct ModeInfo {
    const RegisterSet* registers;
    const DacTable* dac;
    bool text;
    std::uint16_t columns;
    std::uint16_t page_size;
    std::uint16_t cursor_shape;
    std::uint8_t char_height;
};

const ModeInfo* mode_info(std::uint8_t mode)
{
    static constexpr ModeInfo text{&mode03h_registers, &mode03h_dac, true, 80, 0x1000, 0x0607, 16};
    static constexpr ModeInfo graphics{&mode13h_registers, &mode13h_dac, false, 40, 0xFA00, 0, 8};
    if (mode == 0x03) return &text;
    if (mode == 0x13) return &graphics;
    return nullptr;
}

constexpr std::array<std::uint8_t, 3> rom_header{0x55, 0xAA, 0x40};  // option ROM, 32 KB
}  // namespace

VideoBios::VideoBios(Vga& vga, Memory& memory) : vga_(vga), memory_(memory)
{
    memory_.load(rom_start, rom_header.data(), rom_header.size());
    memory_.load(Memory::linear(rom_font_address), rom_font.data(),
                 static_cast<std::uint32_t>(rom_font.size()));
}

void VideoBios::set_mode(std::uint8_t mode)
{
    const ModeInfo* info = mode_info(mode & ~keep_memory);
    if (!info) return;
    vga_.load_registers(*info->registers);
    vga_.load_dac(*info->dac);
    if (info->text) {
        if (!(mode & keep_memory)) clear_text();
        load_font();
    } else if (!(mode & keep_memory)) {
        vga_.fill_planes(0);
    }

    memory_.write8(bda_mode, mode & ~keep_memory);
    memory_.write16(bda_columns, info->columns);
    memory_.write16(bda_page_size, info->page_size);
    memory_.write16(bda_page_start, 0);
    for (std::uint32_t page = 0; page < 8; ++page)
        memory_.write16(bda_cursor_positions + 2 * page, 0);
    memory_.write16(bda_cursor_shape, info->cursor_shape);
    memory_.write8(bda_page, 0);
    memory_.write16(bda_crtc_port, crtc_index_port);
    memory_.write8(bda_rows, 24);
    memory_.write16(bda_char_height, info->char_height);
}

void VideoBios::clear_text()
{
    constexpr std::uint8_t character_and_attribute = 0b0011;  // planes 0 and 1
    vga_.fill_planes(character_and_attribute, 0, text_plane_bytes, {' ', 0x07, 0, 0});
}

// Plane 2 holds 32-byte character slots; the 8 x 16 set fills the first 16 of each.
void VideoBios::load_font()
{
    constexpr int slot_bytes = 32;
    constexpr std::uint8_t font_plane = 0b0100;  // plane 2
    for (int c = 0; c < rom_font_characters; ++c) {
        const auto slot = static_cast<std::uint16_t>(c * slot_bytes);
        vga_.write_plane(2, slot, &rom_font[static_cast<std::size_t>(c * rom_font_height)],
                         rom_font_height);
        vga_.fill_planes(font_plane, static_cast<std::uint16_t>(slot + rom_font_height),
                         slot_bytes - rom_font_height, {});
    }
}

bool VideoBios::text_mode() const
{
    return memory_.read8(bda_mode) == 0x03;
}

void VideoBios::set_cursor(std::uint8_t row, std::uint8_t column)
{
    memory_.write16(bda_cursor_positions, static_cast<std::uint16_t>(row << 8 | column));
    if (!text_mode()) return;
    const auto at = static_cast<std::uint16_t>(row * memory_.read16(bda_columns) + column);
    vga_.write_port(crtc_index_port, crtc_cursor_location_high);
    vga_.write_port(crtc_data_port, static_cast<std::uint8_t>(at >> 8));
    vga_.write_port(crtc_index_port, crtc_cursor_location_low);
    vga_.write_port(crtc_data_port, static_cast<std::uint8_t>(at));
}

cursor_position VideoBios::cursor() const
{
    const std::uint16_t position = memory_.read16(bda_cursor_positions);
    return {static_cast<std::uint8_t>(position >> 8), static_cast<std::uint8_t>(position)};
}

std::uint8_t VideoBios::read_attribute() const
{
    if (!text_mode()) return 0;
    const cursor_position at = cursor();
    const std::uint32_t cell = std::uint32_t{at.row} * memory_.read16(bda_columns) + at.column;
    return memory_.read8(text_window + 2 * cell + 1);
}

// Every BH value gets the 8 x 16 set: it is the only one in this ROM.
far_ptr VideoBios::font(std::uint8_t) const
{
    return rom_font_address;
}

}  // namespace sim
