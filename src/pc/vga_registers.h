// The VGA's ports, the indices of its registers and the bits of them that this system uses,
// for the programs that program it and the simulated VGA that answers them alike.
//
// Indices are named <block>_<register>, bits and fields <block>_<bit>. Each block lists first
// the registers whose bits go unnamed, then each other register with its bits under it.
// Freestanding: constants only.
#pragma once

#include <cstdint>

// --- ports (colour addressing) -------------------------------------------------------------------
inline constexpr std::uint16_t attribute_port = 0x3C0;       // index and data, alternately
inline constexpr std::uint16_t attribute_read_port = 0x3C1;  // data of the selected index
inline constexpr std::uint16_t misc_output_port = 0x3C2;     // write
inline constexpr std::uint16_t input_status_0_port = 0x3C2;  // read
inline constexpr std::uint16_t video_enable_port = 0x3C3;    // video subsystem enable
inline constexpr std::uint16_t sequencer_index_port = 0x3C4;
inline constexpr std::uint16_t sequencer_data_port = 0x3C5;
inline constexpr std::uint16_t dac_mask_port = 0x3C6;
inline constexpr std::uint16_t dac_read_index_port = 0x3C7;  // write
inline constexpr std::uint16_t dac_state_port = 0x3C7;       // read
inline constexpr std::uint16_t dac_write_index_port = 0x3C8;
inline constexpr std::uint16_t dac_data_port = 0x3C9;
inline constexpr std::uint16_t feature_control_read_port = 0x3CA;
inline constexpr std::uint16_t misc_output_read_port = 0x3CC;
inline constexpr std::uint16_t graphics_index_port = 0x3CE;
inline constexpr std::uint16_t graphics_data_port = 0x3CF;
inline constexpr std::uint16_t crtc_index_port = 0x3D4;
inline constexpr std::uint16_t crtc_data_port = 0x3D5;
inline constexpr std::uint16_t input_status_1_port = 0x3DA;  // read
// The monochrome addresses of the CRTC and input status 1.
inline constexpr std::uint16_t crtc_index_mono_port = 0x3B4;
inline constexpr std::uint16_t crtc_data_mono_port = 0x3B5;
inline constexpr std::uint16_t input_status_1_mono_port = 0x3BA;

// An index port and its data port in one 16-bit out: the index low, the value high.
constexpr std::uint16_t index_and_value(std::uint8_t index, std::uint8_t value)
{
    return static_cast<std::uint16_t>(value << 8 | index);
}

// --- input status 1 ------------------------------------------------------------------------------
inline constexpr std::uint8_t status_display_disabled = 0x01;  // horizontal or vertical
inline constexpr std::uint8_t status_vertical_retrace = 0x08;

// --- miscellaneous output ------------------------------------------------------------------------
inline constexpr std::uint8_t misc_clock_select = 0x0C;  // 0: 25.175 MHz, 1: 28.322 MHz
inline constexpr int misc_clock_select_shift = 2;

// --- sequencer -----------------------------------------------------------------------------------
inline constexpr std::uint8_t sequencer_reset = 0x00;
inline constexpr std::uint8_t sequencer_character_map_select = 0x03;
inline constexpr int sequencer_count = 5;

inline constexpr std::uint8_t sequencer_clocking_mode = 0x01;
inline constexpr std::uint8_t sequencer_eight_dot_chars = 0x01;
inline constexpr std::uint8_t sequencer_half_dot_clock = 0x08;

inline constexpr std::uint8_t sequencer_map_mask = 0x02;
inline constexpr std::uint8_t sequencer_all_planes = 0x0F;

inline constexpr std::uint8_t sequencer_memory_mode = 0x04;
inline constexpr std::uint8_t sequencer_extended_memory = 0x02;
inline constexpr std::uint8_t sequencer_odd_even_off = 0x04;
inline constexpr std::uint8_t sequencer_chain_4 = 0x08;

// --- graphics controller -------------------------------------------------------------------------
inline constexpr std::uint8_t graphics_set_reset = 0x00;
inline constexpr std::uint8_t graphics_enable_set_reset = 0x01;
inline constexpr std::uint8_t graphics_colour_compare = 0x02;
inline constexpr std::uint8_t graphics_read_map_select = 0x04;
inline constexpr std::uint8_t graphics_colour_dont_care = 0x07;
inline constexpr std::uint8_t graphics_bit_mask = 0x08;
inline constexpr int graphics_count = 9;

inline constexpr std::uint8_t graphics_data_rotate = 0x03;
inline constexpr std::uint8_t graphics_rotate_count = 0x07;
inline constexpr std::uint8_t graphics_logical_function = 0x18;  // 1 and, 2 or, 3 xor
inline constexpr int graphics_logical_function_shift = 3;

inline constexpr std::uint8_t graphics_mode = 0x05;
inline constexpr std::uint8_t graphics_write_mode = 0x03;
inline constexpr std::uint8_t graphics_read_mode_1 = 0x08;  // colour compare
inline constexpr std::uint8_t graphics_host_odd_even = 0x10;

inline constexpr std::uint8_t graphics_misc = 0x06;
inline constexpr std::uint8_t graphics_alphanumeric_disable = 0x01;  // set: a graphics mode
inline constexpr std::uint8_t graphics_memory_map = 0x0C;  // A0000h 128 KB, A0000h, B0000h, B8000h
inline constexpr int graphics_memory_map_shift = 2;

// --- CRT controller ------------------------------------------------------------------------------
inline constexpr std::uint8_t crtc_horizontal_total = 0x00;
inline constexpr std::uint8_t crtc_end_horizontal_display = 0x01;
inline constexpr std::uint8_t crtc_vertical_total = 0x06;
inline constexpr std::uint8_t crtc_cursor_end = 0x0B;
inline constexpr std::uint8_t crtc_start_address_high = 0x0C;
inline constexpr std::uint8_t crtc_start_address_low = 0x0D;
inline constexpr std::uint8_t crtc_cursor_location_high = 0x0E;
inline constexpr std::uint8_t crtc_cursor_location_low = 0x0F;
inline constexpr std::uint8_t crtc_vertical_retrace_start = 0x10;
inline constexpr std::uint8_t crtc_vertical_display_end = 0x12;
inline constexpr std::uint8_t crtc_offset = 0x13;
inline constexpr std::uint8_t crtc_line_compare = 0x18;
inline constexpr int crtc_count = 0x19;

inline constexpr std::uint8_t crtc_overflow = 0x07;
inline constexpr std::uint8_t crtc_line_compare_bit_8 = 0x10;

inline constexpr std::uint8_t crtc_preset_row_scan = 0x08;
inline constexpr std::uint8_t crtc_row_scan = 0x1F;
inline constexpr std::uint8_t crtc_byte_panning = 0x60;
inline constexpr int crtc_byte_panning_shift = 5;

inline constexpr std::uint8_t crtc_maximum_scan_line = 0x09;
inline constexpr std::uint8_t crtc_double_scan = 0x80;
inline constexpr std::uint8_t crtc_line_compare_bit_9 = 0x40;
inline constexpr std::uint8_t crtc_scan_lines = 0x1F;  // per character row, minus one

inline constexpr std::uint8_t crtc_cursor_start = 0x0A;
inline constexpr std::uint8_t crtc_cursor_off = 0x20;
inline constexpr std::uint8_t crtc_cursor_row_scan = 0x1F;  // also of the cursor end

inline constexpr std::uint8_t crtc_vertical_retrace_end = 0x11;
inline constexpr std::uint8_t crtc_protect = 0x80;      // 00h-07h read-only, but line compare bit 8
inline constexpr std::uint8_t crtc_retrace_end = 0x0F;  // low bits of the first line after it

inline constexpr std::uint8_t crtc_underline_location = 0x14;
inline constexpr std::uint8_t crtc_doubleword = 0x40;
inline constexpr std::uint8_t crtc_count_by_4 = 0x20;

inline constexpr std::uint8_t crtc_mode_control = 0x17;
inline constexpr std::uint8_t crtc_byte_mode = 0x40;
inline constexpr std::uint8_t crtc_address_wrap = 0x20;  // word mode moves bit 15, not 13
inline constexpr std::uint8_t crtc_count_by_2 = 0x08;
// Clear: the row scan counter's bit 1 (Hercules) or bit 0 (CGA) stands in for address bit 14 or 13.
inline constexpr std::uint8_t crtc_map_14 = 0x02;
inline constexpr std::uint8_t crtc_map_13 = 0x01;

// --- attribute controller ------------------------------------------------------------------------
inline constexpr int attribute_palette_count = 16;  // 00h-0Fh
inline constexpr std::uint8_t attribute_palette_colour = 0x3F;
inline constexpr std::uint8_t attribute_overscan_colour = 0x11;
inline constexpr std::uint8_t attribute_colour_plane_enable = 0x12;
inline constexpr std::uint8_t attribute_horizontal_pel_panning = 0x13;
inline constexpr std::uint8_t attribute_colour_select = 0x14;
inline constexpr int attribute_count = 0x15;

// The index byte: the register, and whether the palette registers are left to the display.
inline constexpr std::uint8_t attribute_index_mask = 0x1F;
inline constexpr std::uint8_t attribute_palette_address_source = 0x20;  // set: picture on

inline constexpr std::uint8_t attribute_mode_control = 0x10;
inline constexpr std::uint8_t attribute_graphics = 0x01;
inline constexpr std::uint8_t attribute_line_graphics = 0x04;  // ninth dot of C0h-DFh copied
inline constexpr std::uint8_t attribute_blink = 0x08;
inline constexpr std::uint8_t attribute_eight_bit_colour = 0x40;
inline constexpr std::uint8_t attribute_palette_bits_5_4 = 0x80;  // from colour select bits 1-0
