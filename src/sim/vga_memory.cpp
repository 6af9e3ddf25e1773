// The processor's view of the planes through the A0000h-BFFFFh window.
//
// Chain-4 puts byte o at plane o & 3, plane address o & FFFCh: the layout the doubleword
// display fetch reads back as consecutive pixels (the other reading, plane address o, is not
// what the display would show). Odd/even puts even offsets in plane 0 (and 2), odd offsets in
// plane 1 (and 3), at plane address o & FFFEh. Otherwise the map mask chooses the planes
// written and read map select the plane read, at plane address o.
#include <array>
#include <cstddef>

#include "sim/vga.h"

namespace sim {

namespace {
std::uint8_t rotate_right(std::uint8_t v, int n)
{
    return static_cast<std::uint8_t>((v >> n) | (v << ((8 - n) & 7)));
}
}  // namespace

// The memory map maps the planes at A0000h (128 or 64 KB), B0000h or B8000h (32 KB).
void Vga::update_window()
{
    constexpr std::uint32_t starts[4] = {0, 0, 0x10000, 0x18000};
    constexpr std::uint32_t sizes[4] = {0x20000, 0x10000, 0x8000, 0x8000};
    const int map = (graphics_[graphics_misc] & graphics_memory_map) >> graphics_memory_map_shift;
    window_start_ = starts[map];
    window_size_ = sizes[map];
}

std::uint8_t Vga::read_memory(std::uint32_t offset)
{
    const std::uint32_t relative = offset - window_start_;  // wraps to far out below the start
    if (relative >= window_size_) return 0xFF;
    const std::uint32_t o = relative & 0xFFFF;
    int plane = 0;
    std::uint32_t address = o;
    const std::uint8_t read_map = graphics_[graphics_read_map_select];
    if (sequencer_[sequencer_memory_mode] & sequencer_chain_4) {
        plane = static_cast<int>(o & 3);
        address = o & 0xFFFC;
    } else if (graphics_[graphics_mode] & graphics_host_odd_even) {
        plane = (read_map & 2) | static_cast<int>(o & 1);
        address = o & 0xFFFE;
    } else {
        plane = read_map & 3;
    }
    const std::uint8_t* bytes = &memory_[4 * std::size_t{address}];
    for (int p = 0; p < 4; ++p) latches_[p] = bytes[p];
    if (!(graphics_[graphics_mode] & graphics_read_mode_1)) return latches_[plane];
    // Colour compare: a bit is set where every plane that counts matches the compare colour.
    std::uint8_t differ = 0;
    for (int p = 0; p < 4; ++p) {
        if (!(graphics_[graphics_colour_dont_care] & (1 << p))) continue;
        const std::uint8_t colour = (graphics_[graphics_colour_compare] & (1 << p)) ? 0xFF : 0x00;
        differ |= static_cast<std::uint8_t>(latches_[p] ^ colour);
    }
    return static_cast<std::uint8_t>(~differ);
}

void Vga::write_addressed(std::uint32_t o, std::uint8_t value)
{
    const unsigned map_mask = sequencer_[sequencer_map_mask] & sequencer_all_planes;
    const std::uint8_t memory_mode = sequencer_[sequencer_memory_mode];
    if (memory_mode & sequencer_chain_4) {
        write_planes(o & 0xFFFC, 1u << (o & 3), value);
    } else if (!(memory_mode & sequencer_odd_even_off)) {
        write_planes(o & 0xFFFE, map_mask & ((o & 1) ? 0x0Au : 0x05u), value);
    } else {
        write_planes(o, map_mask, value);
    }
}

void Vga::write_planes(std::uint32_t address, unsigned planes, std::uint8_t value)
{
    std::uint8_t* bytes = &memory_[4 * std::size_t{address}];
    if (plain_writes_) {
        // All four planes of the address at once.
        return store_in_lanes(bytes, plane_lanes[planes & 0x0F], value);
    }
    for (int p = 0; p < 4; ++p) {
        if (planes & (1u << p)) bytes[p] = combine(p, value);
    }
}

// Write modes 0-3 with set/reset, rotate, logical function and bit mask against the latches.
std::uint8_t Vga::combine(int plane, std::uint8_t value) const
{
    const std::uint8_t latch = latches_[plane];
    const std::uint8_t set_reset = (graphics_[graphics_set_reset] & (1 << plane)) ? 0xFF : 0x00;
    const std::uint8_t rotate = graphics_[graphics_data_rotate];
    const int rotate_count = rotate & graphics_rotate_count;
    std::uint8_t mask = graphics_[graphics_bit_mask];
    std::uint8_t data = 0;
    switch (graphics_[graphics_mode] & graphics_write_mode) {
        case 0:
            data = (graphics_[graphics_enable_set_reset] & (1 << plane))
                       ? set_reset
                       : rotate_right(value, rotate_count);
            break;
        case 1:
            return latch;
        case 2:
            data = (value & (1 << plane)) ? 0xFF : 0x00;
            break;
        default:
            mask &= rotate_right(value, rotate_count);
            data = set_reset;
            break;
    }
    switch ((rotate & graphics_logical_function) >> graphics_logical_function_shift) {
        case 1:
            data &= latch;
            break;
        case 2:
            data |= latch;
            break;
        case 3:
            data ^= latch;
            break;
        default:
            break;
    }
    return static_cast<std::uint8_t>((data & mask) | (latch & ~mask));
}

void Vga::update_write_path()
{
    plain_writes_ = (graphics_[graphics_mode] & graphics_write_mode) == 0 &&
                    (graphics_[graphics_enable_set_reset] & 0x0F) == 0 &&
                    (graphics_[graphics_data_rotate] &
                     (graphics_logical_function | graphics_rotate_count)) == 0 &&
                    graphics_[graphics_bit_mask] == 0xFF;
    const std::uint8_t memory_mode = sequencer_[sequencer_memory_mode];
    direct_writes_ =
        direct_writes_allowed_ && plain_writes_ &&
        (memory_mode & (sequencer_chain_4 | sequencer_odd_even_off)) == sequencer_odd_even_off;
    direct_lanes_ = plane_lanes[sequencer_[sequencer_map_mask] & sequencer_all_planes];
}

void Vga::set_direct_writes(bool on)
{
    direct_writes_allowed_ = on;
    update_write_path();
}

}  // namespace sim
