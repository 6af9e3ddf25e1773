// Scan-out: one line of the picture, made from the planes with the registers and the DAC as
// they stand when the beam reaches the line.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "sim/vga.h"

namespace sim {

namespace {
// Text blink and the cursor run off the frame count: the cursor shows for 8 frames of every
// 16, blinking characters for 16 of every 32.
constexpr std::uint64_t cursor_phase = 8;
constexpr std::uint64_t blink_phase = 16;

constexpr std::uint32_t component(std::uint8_t v)
{
    return (v * 255u + 31u) / 63u;
}

constexpr std::uint64_t doubled(std::uint32_t rgb)
{
    return std::uint64_t{rgb} << 32 | rgb;
}

// For each glyph byte, its eight dots as masks two at a time (the left dot low), bit 7 leftmost.
using DotMasks = std::array<std::uint64_t, 4>;
constexpr std::array<DotMasks, 256> make_glyph_masks()
{
    std::array<DotMasks, 256> masks{};
    for (unsigned glyph = 0; glyph < 256; ++glyph) {
        for (unsigned dot = 0; dot < 8; ++dot) {
            const std::uint64_t mask = (glyph >> (7 - dot) & 1) ? 0xFFFFFFFFu : 0u;
            masks[glyph][dot / 2] |= mask << (32 * (dot & 1));
        }
    }
    return masks;
}
constexpr std::array<DotMasks, 256> glyph_masks = make_glyph_masks();

// Eight dots of a character: the foreground where the glyph has a bit, else the background.
void put_glyph_dots(std::uint32_t* out, std::uint8_t glyph, std::uint32_t fg, std::uint32_t bg)
{
    const DotMasks& masks = glyph_masks[glyph];
    const std::uint64_t background = doubled(bg);
    const std::uint64_t flip = doubled(fg ^ bg);
    auto* dots = reinterpret_cast<unsigned char*>(out);
    const auto put = [&](std::size_t pair) {
        const std::uint64_t two = background ^ (flip & masks[pair]);
        std::memcpy(dots + 8 * pair, &two, 8);
    };
    put(0);
    put(1);
    put(2);
    put(3);
}
}  // namespace

std::uint32_t Vga::dac_rgb(int index) const
{
    const auto& e = dac_[static_cast<std::size_t>(index & dac_mask_)];
    return component(e[0]) << 16 | component(e[1]) << 8 | component(e[2]);
}

void Vga::note_dac_change(int index)
{
    dac_changed_low_ = std::min(dac_changed_low_, index);
    dac_changed_high_ = std::max(dac_changed_high_, index);
}

void Vga::refresh_colours()
{
    if (colours_dirty_) {
        refresh_all_colours();
    } else {
        refresh_changed_dac_colours();
    }
    refresh_text_colours();
    colours_dirty_ = false;
    dac_changed_low_ = 256;
    dac_changed_high_ = -1;
}

void Vga::refresh_all_colours()
{
    // In 256-colour mode each half of a pixel still passes through the palette registers.
    colour_entries_plain_ = true;
    for (int v = 0; v < 256; ++v) {
        const int mapped = (attribute_[v >> 4] & 0x0F) << 4 | (attribute_[v & 0x0F] & 0x0F);
        const auto entry = static_cast<std::uint8_t>(mapped & dac_mask_);
        colour_entry_[static_cast<std::size_t>(v)] = entry;
        colour_entries_plain_ = colour_entries_plain_ && entry == v;
        colour_pairs_[static_cast<std::size_t>(v)] = doubled(dac_rgb(entry));
    }
}

// Only the pixel values that show a DAC entry written since.
void Vga::refresh_changed_dac_colours()
{
    if (colour_entries_plain_) {
        for (int v = dac_changed_low_; v <= dac_changed_high_; ++v)
            colour_pairs_[static_cast<std::size_t>(v)] = doubled(dac_rgb(v));
        return;
    }
    for (int v = 0; v < 256; ++v) {
        const int entry = colour_entry_[static_cast<std::size_t>(v)];
        if (entry >= dac_changed_low_ && entry <= dac_changed_high_)
            colour_pairs_[static_cast<std::size_t>(v)] = doubled(dac_rgb(entry));
    }
}

void Vga::refresh_text_colours()
{
    const std::uint8_t select = attribute_[attribute_colour_select];
    const std::uint8_t planes = attribute_[attribute_colour_plane_enable] & 0x0F;
    for (int c = 0; c < 16; ++c) {
        int index = attribute_[c & planes];
        if (attribute_[attribute_mode_control] & attribute_palette_bits_5_4)
            index = (index & 0x0F) | (select & 3) << 4;
        index |= (select & 0x0C) << 4;
        text_rgb_[static_cast<std::size_t>(c)] = dac_rgb(index);
    }
}

// The address counter advances every character clock, or every second or fourth.
int Vga::count_shift() const
{
    if (crtc_[crtc_underline_location] & crtc_count_by_4) return 2;
    return (crtc_[crtc_mode_control] & crtc_count_by_2) ? 1 : 0;
}

// Byte, word or doubleword addressing of the 16-bit counter, and the CGA/Hercules row-scan
// substitutions of the mode control's address bits 13 and 14.
Vga::Addressing Vga::addressing() const
{
    Addressing a;
    const std::uint8_t mode = crtc_[crtc_mode_control];
    if (crtc_[crtc_underline_location] & crtc_doubleword) {
        a.shift_left = 2;
    } else if (!(mode & crtc_byte_mode)) {
        a.shift_left = 1;
        a.wrap_bit = (mode & crtc_address_wrap) ? 15 : 13;
    }
    if (!(mode & crtc_map_13)) {
        a.keep &= ~0x2000u;
        a.row_bits |= (std::uint32_t(row_scan_) & 1) << 13;
    }
    if (!(mode & crtc_map_14)) {
        a.keep &= ~0x4000u;
        a.row_bits |= (std::uint32_t(row_scan_) & 2) << 13;
    }
    return a;
}

void Vga::scan_line(int line)
{
    if (line >= work_.height || work_.width != timing_.display_chars * timing_.char_dots) {
        scanning_frame_ = false;  // the mode changed under the frame: drop it
        return;
    }
    const int compare = crtc_[crtc_line_compare] |
                        (crtc_[crtc_overflow] & crtc_line_compare_bit_8) << 4 |
                        (crtc_[crtc_maximum_scan_line] & crtc_line_compare_bit_9) << 3;
    if (line == compare) {
        row_counter_ = 0;
        row_scan_ = 0;
        second_scan_ = false;
    }
    if (colours_stale()) refresh_colours();
    std::uint32_t* out =
        &work_.pixels[static_cast<std::size_t>(line) * static_cast<std::size_t>(work_.width)];
    const std::uint8_t mode = attribute_[attribute_mode_control];
    if (!(attribute_index_ & attribute_palette_address_source)) {
        std::fill(out, out + work_.width, dac_rgb(attribute_[attribute_overscan_colour]));
    } else if (!(mode & attribute_graphics)) {
        scan_text(out);
    } else if (mode & attribute_eight_bit_colour) {
        scan_256(out);
    } else {
        scan_16(out);
    }
    if (work_.compared_with != 0) note_row_change(line, out);
    advance_row();
}

void Vga::note_row_change(int line, const std::uint32_t* row)
{
    const std::size_t width = static_cast<std::size_t>(work_.width);
    const std::uint32_t* before = &frame_.pixels[static_cast<std::size_t>(line) * width];
    work_.changed_rows[static_cast<std::size_t>(line)] =
        std::memcmp(row, before, width * sizeof *row) != 0 ? 1 : 0;
}

void Vga::advance_row()
{
    const std::uint8_t scan = crtc_[crtc_maximum_scan_line];
    if (scan & crtc_double_scan) {
        second_scan_ = !second_scan_;
        if (second_scan_) return;
    }
    if (row_scan_ >= (scan & crtc_scan_lines)) {
        row_scan_ = 0;
        row_counter_ += 2u * crtc_[crtc_offset];
    } else {
        ++row_scan_;
    }
}

// Each character clock fetches one byte of every plane: four pixels, plane 0 leftmost, each
// two dots wide. Pel panning 0, 2, 4, 6 shifts by 0-3 pixels.
void Vga::scan_256(std::uint32_t* out)
{
    const int pixels = work_.width / 2;
    const int pan = (attribute_[attribute_horizontal_pel_panning] & 7) >> 1;
    const int fetches = (pixels + pan + 3) / 4;
    const int shift = count_shift();
    const Addressing addresses = addressing();
    const std::uint8_t* planes = memory_.data();
    const std::uint32_t start = row_counter_ & 0xFFFF;
    if (shift == 0 && addresses.is_plain_bytes() && start + std::uint32_t(fetches) <= 0x10000) {
        // The unchained byte mode: the pixels lie in the planes in the order they are shown.
        put_pixel_pairs(out, &planes[4 * std::size_t{start} + std::size_t(pan)], pixels);
        if (work_.width & 1) out[work_.width - 1] = 0;
        return;
    }
    std::array<std::uint8_t, 4 * 300> index;  // filled up to what is read
    for (int ch = 0; ch < fetches; ++ch) {
        const std::uint16_t a =
            addresses.address(row_counter_ + static_cast<std::uint32_t>(ch >> shift));
        std::memcpy(&index[4 * static_cast<std::size_t>(ch)], &planes[4 * std::size_t{a}], 4);
    }
    put_pixel_pairs(out, &index[static_cast<std::size_t>(pan)], pixels);
    if (work_.width & 1) out[work_.width - 1] = 0;
}

void Vga::put_pixel_pairs(std::uint32_t* out, const std::uint8_t* pixels, int count) const
{
    const std::uint64_t* pairs = colour_pairs_.data();
    auto* dots = reinterpret_cast<unsigned char*>(out);
    const auto put = [&](int x) {
        const std::uint64_t pair = pairs[pixels[x]];
        std::memcpy(dots + 8 * static_cast<std::size_t>(x), &pair, 8);
    };
    int x = 0;
    for (; x + 4 <= count; x += 4) {  // four at a time: the loop costs as much as a pixel
        put(x);
        put(x + 1);
        put(x + 2);
        put(x + 3);
    }
    for (; x < count; ++x) put(x);
}

// 16 colours: one bit of each plane per dot, bit 7 leftmost.
void Vga::scan_16(std::uint32_t* out)
{
    const int dots = timing_.char_dots;
    const int pan = attribute_[attribute_horizontal_pel_panning] & 7;
    const int shift = count_shift();
    const Addressing addresses = addressing();
    std::uint32_t* line = line_buffer_.data();
    for (int ch = 0; ch <= timing_.display_chars; ++ch) {
        const std::uint16_t a =
            addresses.address(row_counter_ + static_cast<std::uint32_t>(ch >> shift));
        const std::uint8_t* planes = &memory_[4 * std::size_t{a}];
        for (int bit = 7; bit >= 0; --bit) {
            int colour = 0;
            for (int p = 0; p < 4; ++p) colour |= ((planes[p] >> bit) & 1) << p;
            *line++ = text_rgb_[static_cast<std::size_t>(colour)];
        }
        if (dots == 9) *line++ = text_rgb_[0];
    }
    std::copy_n(line_buffer_.data() + pan, work_.width, out);
}

void Vga::scan_text(std::uint32_t* out)
{
    const int dots = timing_.char_dots;
    const std::uint8_t pel = attribute_[attribute_horizontal_pel_panning] & 0x0F;
    const int pan = dots == 9 ? (pel < 8 ? pel + 1 : 0) : (pel & 7);
    const int shift = count_shift();
    const std::uint8_t maps = sequencer_[sequencer_character_map_select];
    const auto block = [](int v) { return (v & 3) * 0x4000 + (v & 4) * 0x800; };
    const int font_a = block((maps >> 3 & 4) | (maps >> 2 & 3));
    const int font_b = block((maps >> 2 & 4) | (maps & 3));
    const std::uint32_t cursor =
        std::uint32_t(crtc_[crtc_cursor_location_high]) << 8 | crtc_[crtc_cursor_location_low];
    const std::uint8_t cursor_start = crtc_[crtc_cursor_start];
    const bool cursor_row = !(cursor_start & crtc_cursor_off) && !(frame_count_ & cursor_phase) &&
                            row_scan_ >= (cursor_start & crtc_cursor_row_scan) &&
                            row_scan_ <= (crtc_[crtc_cursor_end] & crtc_cursor_row_scan);
    const std::uint8_t mode = attribute_[attribute_mode_control];
    const bool blink = mode & attribute_blink;
    const bool blinked_off = blink && (frame_count_ & blink_phase);
    const bool ninth_copy = mode & attribute_line_graphics;
    const Addressing addresses = addressing();

    std::uint32_t* line = line_buffer_.data();
    for (int ch = 0; ch <= timing_.display_chars; ++ch) {
        const std::uint32_t counter =
            (row_counter_ + static_cast<std::uint32_t>(ch >> shift)) & 0xFFFF;
        const std::uint8_t* cell = &memory_[4 * std::size_t{addresses.address(counter)}];
        const std::uint8_t code = cell[0];
        const std::uint8_t attr = cell[1];
        const int font = (attr & 0x08) ? font_a : font_b;
        const std::size_t glyph_at =
            static_cast<std::size_t>((font + code * 32 + row_scan_) & 0xFFFF);
        std::uint8_t glyph = memory_[4 * glyph_at + 2];
        int background = attr >> 4;
        if (blink) {
            background &= 7;
            if ((attr & 0x80) && blinked_off) glyph = 0;
        }
        if (cursor_row && counter == cursor) glyph = 0xFF;
        const std::uint32_t fg = text_rgb_[attr & 0x0Fu];
        const std::uint32_t bg = text_rgb_[static_cast<std::size_t>(background)];
        put_glyph_dots(line, glyph, fg, bg);
        line += 8;
        if (dots == 9) {
            const bool copy = ninth_copy && code >= 0xC0 && code <= 0xDF && (glyph & 1);
            *line++ = copy ? fg : bg;
        }
    }
    std::copy_n(line_buffer_.data() + pan, work_.width, out);
}

}  // namespace sim
