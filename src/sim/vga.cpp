// The VGA's ports and registers.
#include "sim/vga.h"

#include <algorithm>
#include <limits>

#include "sim/vga_tables.h"

namespace sim {

namespace {
constexpr std::size_t plane_size = 0x10000;
constexpr int crtc_count = 0x19;
constexpr int graphics_count = 9;
constexpr int attribute_count = 0x15;
constexpr std::uint8_t crtc_protect = 0x80;       // CRTC 11h bit 7 guards 00h-07h
constexpr std::uint8_t line_compare_bit8 = 0x10;  // the one bit of 07h that stays writable

// Registers whose change moves the beam's timing.
bool shapes_timing(std::uint8_t crtc_index)
{
    return crtc_index <= 0x01 || crtc_index == 0x06 || crtc_index == 0x07 ||
           (crtc_index >= 0x10 && crtc_index <= 0x12);
}
}  // namespace

Vga::Vga(const Clock& clock)
    : clock_(clock), memory_(4 * plane_size, 0), line_buffer_((256 + 1) * 9 + 16, 0)
{
    // Power-on: the BIOS's text mode registers; the machine sets the mode properly.
    anchor_ = line_start_ = clock_.now;
    next_line_start_ = std::numeric_limits<picoseconds>::max();  // no beam before the timing
    load_registers(mode03h_registers);
}

bool Vga::owns_port(std::uint16_t port)
{
    return (port >= 0x3C0 && port <= 0x3CF) || port == 0x3D4 || port == 0x3D5 || port == 0x3DA ||
           port == 0x3B4 || port == 0x3B5 || port == 0x3BA;
}

std::uint8_t Vga::read_port(std::uint16_t port)
{
    catch_up();
    if (port == 0x3DA) return read_status();
    switch (port) {
        case 0x3C0:
            return attribute_index_;
        case 0x3C1:
            return attribute((attribute_index_ & 0x1F));
        case 0x3C2:
            return 0x00;  // input status 0
        case 0x3C3:
            return 0x01;  // video subsystem enabled
        case 0x3C4:
            return sequencer_index_;
        case 0x3C5:
            return sequencer_[sequencer_index_ & 7];
        case 0x3C6:
            return dac_mask_;
        case 0x3C7:
            return dac_reading_ ? 0x03 : 0x00;
        case 0x3C8:
            return dac_write_index_;
        case 0x3C9:
            return read_dac_data();
        case 0x3CA:
            return 0x00;  // feature control
        case 0x3CC:
            return misc_;
        case 0x3CE:
            return graphics_index_;
        case 0x3CF:
            return graphics(graphics_index_);
        case 0x3D4:
            return crtc_index_;
        case 0x3D5:
            return crtc(crtc_index_);
        default:
            return 0xFF;  // the monochrome twins and unused ports float
    }
}

void Vga::write_port(std::uint16_t port, std::uint8_t value)
{
    catch_up();
    switch (port) {
        case 0x3C0:
            write_attribute(value);
            break;
        case 0x3C2:
            misc_ = value;
            retime();
            break;
        case 0x3C4:
            sequencer_index_ = value;
            break;
        case 0x3C5:
            write_sequencer(value);
            break;
        case 0x3C6:
            dac_mask_ = value;
            colours_dirty_ = true;
            break;
        case 0x3C7:
            dac_read_index_ = value;
            dac_read_step_ = 0;
            dac_reading_ = true;
            break;
        case 0x3C8:
            dac_write_index_ = value;
            dac_write_step_ = 0;
            dac_reading_ = false;
            break;
        case 0x3C9:
            write_dac_data(value);
            break;
        case 0x3CE:
            graphics_index_ = value;
            break;
        case 0x3CF:
            write_graphics(value);
            break;
        case 0x3D4:
            crtc_index_ = value;
            break;
        case 0x3D5:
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
        attribute_index_ = value & 0x3F;
        return;
    }
    const int index = attribute_index_ & 0x1F;
    if (index >= attribute_count) return;
    attribute_[index] = index < 0x10 ? (value & 0x3F) : value;
    colours_dirty_ = true;
}

void Vga::write_sequencer(std::uint8_t value)
{
    const int index = sequencer_index_ & 7;
    if (index > 4) return;
    sequencer_[index] = value;
    if (index == 1) retime();
}

void Vga::write_graphics(std::uint8_t value)
{
    const int index = graphics_index_ & 0x0F;
    if (index >= graphics_count) return;
    graphics_[index] = value;
    update_write_path();
    if (index == 6) update_window();
}

void Vga::write_crtc(std::uint8_t value)
{
    const std::uint8_t index = crtc_index_;
    if (index >= crtc_count) return;
    if (index <= 0x07 && (crtc_[0x11] & crtc_protect)) {
        if (index != 0x07) return;
        value = static_cast<std::uint8_t>((crtc_[0x07] & ~line_compare_bit8) |
                                          (value & line_compare_bit8));
    }
    crtc_[index] = value;
    if (shapes_timing(index)) retime();
}

void Vga::write_dac_data(std::uint8_t value)
{
    dac_pending_[dac_write_step_] = value & 0x3F;
    if (++dac_write_step_ < 3) return;
    dac_write_step_ = 0;
    note_dac_change(dac_write_index_);
    dac_[dac_write_index_++] = dac_pending_;
}

std::uint8_t Vga::read_dac_data()
{
    const std::uint8_t value = dac_[dac_read_index_][dac_read_step_];
    if (++dac_read_step_ == 3) {
        dac_read_step_ = 0;
        ++dac_read_index_;
    }
    return value;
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
    attribute_index_ = 0x20;  // picture on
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

void Vga::fill_plane(int plane, std::uint8_t value)
{
    catch_up();
    for (std::size_t a = 0; a < plane_size; ++a)
        memory_[4 * a + static_cast<std::size_t>(plane & 3)] = value;
}

std::uint8_t Vga::plane_byte(int plane, std::uint16_t offset) const
{
    return memory_[4 * std::size_t{offset} + static_cast<std::size_t>(plane & 3)];
}

void Vga::set_plane_byte(int plane, std::uint16_t offset, std::uint8_t value)
{
    catch_up();
    memory_[4 * std::size_t{offset} + static_cast<std::size_t>(plane & 3)] = value;
}

std::uint8_t Vga::sequencer(std::uint8_t index) const
{
    return index < 5 ? sequencer_[index] : 0;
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
