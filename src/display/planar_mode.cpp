#include "display/planar_mode.h"

#include "common/retrace.h"
#include "pc/pc.h"
#include "pc/vga_registers.h"

namespace {

constexpr std::uint16_t video_segment = 0xA000;
constexpr std::uint8_t mode_320x200x256 = 0x13;

void set_crtc(std::uint8_t index, std::uint8_t value)
{
    port_out8(crtc_index_port, index);
    port_out8(crtc_data_port, value);
}

void set_map_mask(std::uint8_t planes)
{
    port_out8(sequencer_index_port, sequencer_map_mask);
    port_out8(sequencer_data_port, planes);
}

}  // namespace

void set_planar_mode()
{
    // Chain-4 and odd/even off: the map mask chooses the planes that every offset reaches.
    constexpr std::uint8_t unchained = sequencer_odd_even_off | sequencer_extended_memory;
    video_set_mode(mode_320x200x256);
    port_out16(sequencer_index_port, index_and_value(sequencer_memory_mode, unchained));
    port_out16(sequencer_index_port, index_and_value(sequencer_reset, 0x01));  // hold in reset
    port_out8(misc_output_port, 0xE3);  // the mode's 63h with vertical sync negative
    port_out16(sequencer_index_port, index_and_value(sequencer_reset, 0x03));  // run again
    port_out8(crtc_index_port, crtc_vertical_retrace_end);  // unlock CRTC registers 00h-07h
    const std::uint8_t retrace_end = port_in8(crtc_data_port);
    port_out8(crtc_data_port, static_cast<std::uint8_t>(retrace_end & ~crtc_protect));
    port_out16(crtc_index_port, index_and_value(crtc_underline_location, 0x00));  // no doubleword
    // Byte addressing, address wrap, no CGA or Hercules row scan mapping.
    port_out16(crtc_index_port, index_and_value(crtc_mode_control, 0xE3));
}

void set_line_offset(std::uint8_t value)
{
    set_crtc(crtc_offset, value);
}

void pan_to(std::uint16_t x, std::uint16_t y)
{
    const std::uint32_t start = (640u * static_cast<std::uint32_t>(y) + x) / 4u;
    set_crtc(crtc_start_address_high, static_cast<std::uint8_t>((start >> 8) & 0xFF));
    set_crtc(crtc_start_address_low, static_cast<std::uint8_t>(start & 0xFF));
    const std::uint8_t pel = static_cast<std::uint8_t>(2 * (x % 4));
    port_in8(input_status_1_port);  // attribute controller back to its index state
    // The start address is latched at the retrace; the fine shift must change with it.
    wait_vertical_retrace();
    port_out8(attribute_port, attribute_horizontal_pel_panning);  // the picture off meanwhile
    port_out8(attribute_port, pel);
    port_out8(attribute_port, attribute_palette_address_source);  // and on again
}

void put_pixel(std::int16_t page, std::uint16_t x, std::uint16_t y, std::uint8_t colour,
               std::uint8_t line_offset)
{
    set_map_mask(static_cast<std::uint8_t>(1u << (x % 4)));
    const std::uint32_t page_start =
        static_cast<std::uint32_t>(64000 * static_cast<std::int32_t>(page));
    const std::uint16_t row_start = static_cast<std::uint16_t>(2u * line_offset * y);
    const std::uint16_t offset =
        static_cast<std::uint16_t>(page_start + row_start + static_cast<std::uint16_t>(x >> 2));
    far_poke8(video_segment, offset, colour);
}

void clear_video()
{
    set_map_mask(sequencer_all_planes);
    for (std::uint16_t offset = 0; offset < 64000; ++offset) {
        far_poke8(video_segment, offset, 0);
    }
}
