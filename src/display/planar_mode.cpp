#include "display/planar_mode.h"

#include "common/retrace.h"
#include "common/vga_ports.h"
#include "pc/pc.h"

namespace {

constexpr std::uint16_t video_segment = 0xA000;
constexpr std::uint8_t map_mask = 0x02;

void set_crtc(std::uint8_t index, std::uint8_t value)
{
    port_out8(crtc_index, index);
    port_out8(crtc_data, value);
}

void set_map_mask(std::uint8_t planes)
{
    port_out8(sequencer_index, map_mask);
    port_out8(sequencer_data, planes);
}

}  // namespace

void set_planar_mode()
{
    video_set_mode(0x13);
    port_out16(sequencer_index, 0x0604);  // memory mode: chain-4 and odd/even off
    port_out16(sequencer_index, 0x0100);  // hold the sequencer in reset
    port_out8(misc_output, 0xE3);
    port_out16(sequencer_index, 0x0300);  // and let it run again
    port_out8(crtc_index, 0x11);          // unlock CRTC registers 0-7
    const std::uint8_t retrace_end = port_in8(crtc_data);
    port_out8(crtc_data, static_cast<std::uint8_t>(retrace_end & 0x7F));
    port_out16(crtc_index, 0x0014);  // underline location: double-word addressing off
    port_out16(crtc_index, 0xE317);  // mode control: byte addressing
}

void set_line_offset(std::uint8_t value)
{
    set_crtc(0x13, value);
}

void pan_to(std::uint16_t x, std::uint16_t y)
{
    const std::uint32_t start = (640u * static_cast<std::uint32_t>(y) + x) / 4u;
    set_crtc(0x0C, static_cast<std::uint8_t>((start >> 8) & 0xFF));
    set_crtc(0x0D, static_cast<std::uint8_t>(start & 0xFF));
    const std::uint8_t pel = static_cast<std::uint8_t>(2 * (x % 4));
    port_in8(input_status_1);  // attribute controller back to its index state
    // The start address is latched at the retrace; the fine shift must change with it.
    wait_vertical_retrace();
    port_out8(attribute_port, 0x13);
    port_out8(attribute_port, pel);
    port_out8(attribute_port, 0x20);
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
    set_map_mask(0x0F);
    for (std::uint16_t offset = 0; offset < 64000; ++offset) {
        far_poke8(video_segment, offset, 0);
    }
}
