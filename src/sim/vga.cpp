// The VGA's ports and registers.
#include "sim/vga.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "sim/vga_tables.h"

namespace sim {

namespace {
constexpr std::size_t plane_size = 0x10000;
constexpr std::uint8_t last_protected = crtc_overflow;

// Registers whose change moves the beam's timing.
bool shapes_timing(std::uint8_t crtc_index)
{
    return crtc_index <= crtc_end_horizontal_display || crtc_index == crtc_vertical_total ||
           crtc_index == crtc_overflow ||
           (crtc_index >= crtc_vertical_retrace_start && crtc_index <= crtc_vertical_display_end);
}
}  // namespace

// The planes are zeroed in one call, not a fault a page: the first mode set writes them whole.
Vga::Vga(const Clock& clock)
    : clock_(clock),
      memory_(4 * plane_size, ZeroedPages::at_once),
      line_buffer_((256 + 1) * 9 + 16, 0)
{
    // Power-on: the BIOS's text mode registers; the machine sets the mode properly.
    anchor_ = line_start_ = clock_.now;
    next_line_start_ = std::numeric_limits<picoseconds>::max();  // no beam before the timing
    load_registers(mode03h_registers);
}

std::uint8_t Vga::read_port(std::uint16_t port)
{
    return read_port_inline(port);
}

void Vga::write_port(std::uint16_t port, std::uint8_t value)
{
    write_port_inline(port, value);
}

std::uint8_t Vga::read_other_port(std::uint16_t port)
{
    switch (port) {
        case attribute_port:
            return attribute_index_;
        case attribute_read_port:
            return attribute(attribute_index_ & attribute_index_mask);
        case input_status_0_port:
            return 0x00;
        case video_enable_port:
            return 0x01;  // enabled
        case sequencer_index_port:
            return sequencer_index_;
        case sequencer_data_port:
            return sequencer_[sequencer_index_ & 7];
        case dac_mask_port:
            return dac_mask_;
        case dac_state_port:
            return dac_reading_ ? 0x03 : 0x00;
        case dac_write_index_port:
            return dac_write_index_;
        case feature_control_read_port:
            return 0x00;
        case misc_output_read_port:
            return misc_;
        case graphics_index_port:
            return graphics_index_;
        case graphics_data_port:
            return graphics(graphics_index_);
        case crtc_index_port:
            return crtc_index_;
        case crtc_data_port:
            return crtc(crtc_index_);
        default:
            return 0xFF;  // the monochrome twins and unused ports float
    }
}

void Vga::write_other_port(std::uint16_t port, std::uint8_t value)
{
    switch (port) {
        case attribute_port:
            write_attribute(value);
            break;
        case misc_output_port:
            misc_ = value;
            retime();
            break;
        case dac_mask_port:
            dac_mask_ = value;
            colours_dirty_ = true;
            break;
        case graphics_data_port:
            write_graphics(value);
            break;
        case crtc_data_port:
            write_crtc(value);
            break;
        default:
            break;
    }
}

void Vga::write_attribute(std::uint8_t value)
{
    attribute_data_next_ = !attribute_data_next_;
    if (attribute_data_next_) {
        attribute_index_ = value & (attribute_palette_address_source | attribute_index_mask);
        return;
    }
    const int index = attribute_index_ & attribute_index_mask;
    if (index >= attribute_count) return;
    attribute_[index] =
        index < attribute_palette_count ? (value & attribute_palette_colour) : value;
    colours_dirty_ = true;
}

void Vga::write_other_sequencer(int index, std::uint8_t value)
{
    catch_up();
    if (index >= sequencer_count) return;
    sequencer_[index] = value;
    if (index == sequencer_memory_mode) update_write_path();
    if (index == sequencer_clocking_mode) retime();
}

void Vga::write_graphics(std::uint8_t value)
{
    const int index = graphics_index_ & 0x0F;
    if (index >= graphics_count) return;
    graphics_[index] = value;
    update_write_path();
    if (index == graphics_misc) update_window();
}

void Vga::write_crtc(std::uint8_t value)
{
    const std::uint8_t index = crtc_index_;
    if (index >= crtc_count) return;
    if (index <= last_protected && (crtc_[crtc_vertical_retrace_end] & crtc_protect)) {
        if (index != crtc_overflow) return;
        value = static_cast<std::uint8_t>((crtc_[crtc_overflow] & ~crtc_line_compare_bit_8) |
                                          (value & crtc_line_compare_bit_8));
    }
    crtc_[index] = value;
    if (shapes_timing(index)) retime();
}

void Vga::load_registers(const RegisterSet& set)
{
    catch_up();
    misc_ = set.misc;
    std::copy(set.sequencer.begin(), set.sequencer.end(), sequencer_.begin());
    std::copy(set.crtc.begin(), set.crtc.end(), crtc_.begin());
    std::copy(set.graphics.begin(), set.graphics.end(), graphics_.begin());
    std::copy(set.attribute.begin(), set.attribute.end(), attribute_.begin());
    dac_mask_ = set.dac_mask;
    attribute_index_ = attribute_palette_address_source;  // picture on
    attribute_data_next_ = false;
    colours_dirty_ = true;
    update_write_path();
    update_window();
    retime();
}

void Vga::load_dac(const std::array<std::array<std::uint8_t, 3>, 256>& table)
{
    catch_up();
    dac_ = table;
    dac_write_index_ = 0;
    dac_write_step_ = 0;
    colours_dirty_ = true;
}

void Vga::fill_planes(std::uint8_t value)
{
    catch_up();
    std::fill(memory_.begin(), memory_.end(), value);
}

// A word holds one offset of all four planes, plane p in its byte p.
void Vga::fill_planes(std::uint8_t plane_mask, std::uint16_t offset, std::size_t count,
                      const std::array<std::uint8_t, 4>& values)
{
    catch_up();
    const std::uint32_t lanes = plane_lanes[plane_mask & sequencer_all_planes];
    std::uint32_t packed = 0;
    std::memcpy(&packed, values.data(), 4);
    const std::uint32_t keep = ~lanes;
    const std::uint32_t put = packed & lanes;
    // Two offsets a step, then the odd one.
    const std::uint64_t keep2 = keep | std::uint64_t{keep} << 32;
    const std::uint64_t put2 = put | std::uint64_t{put} << 32;
    std::uint8_t* at = &memory_[4 * std::size_t{offset}];
    for (std::size_t i = 0; i + 1 < count; i += 2, at += 8) {
        std::uint64_t words;
        std::memcpy(&words, at, 8);
        words = (words & keep2) | put2;
        std::memcpy(at, &words, 8);
    }
    if (count % 2) {
        std::uint32_t word;
        std::memcpy(&word, at, 4);
        word = (word & keep) | put;
        std::memcpy(at, &word, 4);
    }
}

void Vga::write_plane(int plane, std::uint16_t offset, const std::uint8_t* bytes, std::size_t count)
{
    catch_up();
    std::uint8_t* byte = &memory_[4 * std::size_t{offset} + static_cast<std::size_t>(plane & 3)];
    for (std::size_t i = 0; i < count; ++i) byte[4 * i] = bytes[i];
}

std::uint8_t Vga::sequencer(std::uint8_t index) const
{
    return index < sequencer_count ? sequencer_[index] : 0;
}
std::uint8_t Vga::crtc(std::uint8_t index) const
{
    return index < crtc_count ? crtc_[index] : 0;
}

std::uint8_t Vga::graphics(std::uint8_t index) const
{
    return index < graphics_count ? graphics_[index] : 0;
}

std::uint8_t Vga::attribute(std::uint8_t index) const
{
    return index < attribute_count ? attribute_[index] : 0;
}

std::uint8_t Vga::misc_output() const
{
    return misc_;
}

std::array<std::uint8_t, 3> Vga::dac_entry(int index) const
{
    return dac_[index & 0xFF];
}

std::uint16_t Vga::latched_start_address() const
{
    return latched_start_;
}

}  // namespace sim
