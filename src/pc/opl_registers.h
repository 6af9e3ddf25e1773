// The OPL2 FM chip of an AdLib-compatible card: its ports and its register map, for the player
// that programs it and the simulated card alike. Freestanding: constants only.
//
// Operator registers are a group's base plus an operator's offset (00h-05h, 08h-0Dh, 10h-15h);
// channel registers are a group's base plus the channel (0-8).
#pragma once

#include <cstdint>

// --- ports ---------------------------------------------------------------------------------------
inline constexpr std::uint16_t opl_address_port = 0x388;  // write: a register number
inline constexpr std::uint16_t opl_status_port = 0x388;   // read
inline constexpr std::uint16_t opl_data_port = 0x389;     // write: the selected register's value

// --- status --------------------------------------------------------------------------------------
inline constexpr std::uint8_t opl_status_irq = 0x80;  // either timer's flag
inline constexpr std::uint8_t opl_status_timer_1 = 0x40;
inline constexpr std::uint8_t opl_status_timer_2 = 0x20;
inline constexpr std::uint8_t opl_status_flags = 0xE0;

// --- chip-wide registers -------------------------------------------------------------------------
inline constexpr std::uint8_t opl_test = 0x01;
inline constexpr std::uint8_t opl_wave_select_enable = 0x20;
inline constexpr std::uint8_t opl_timer_1 = 0x02;  // counts up in 80 us steps
inline constexpr std::uint8_t opl_timer_2 = 0x03;  // in 320 us steps
inline constexpr std::uint8_t opl_timer_control = 0x04;
inline constexpr std::uint8_t opl_timer_reset_flags = 0x80;  // alone: the other bits are ignored
inline constexpr std::uint8_t opl_timer_1_mask = 0x40;
inline constexpr std::uint8_t opl_timer_2_mask = 0x20;
inline constexpr std::uint8_t opl_timer_2_start = 0x02;
inline constexpr std::uint8_t opl_timer_1_start = 0x01;
inline constexpr std::uint8_t opl_note_select = 0x08;  // composite sine mode, keyboard split
inline constexpr std::uint8_t opl_rhythm = 0xBD;       // tremolo and vibrato depth, rhythm mode

// --- operator groups -----------------------------------------------------------------------------
// Tremolo, vibrato, sustain, key-scale rate, frequency multiple.
inline constexpr std::uint8_t opl_characteristic = 0x20;
// Key-scale level (bits 7-6) and attenuation (bits 5-0).
inline constexpr std::uint8_t opl_key_scale_level = 0x40;
inline constexpr std::uint8_t opl_key_scale = 0xC0;
inline constexpr std::uint8_t opl_attenuation = 0x3F;  // also the greatest attenuation
inline constexpr std::uint8_t opl_attack_decay = 0x60;
inline constexpr std::uint8_t opl_sustain_release = 0x80;
inline constexpr std::uint8_t opl_wave_select = 0xE0;
inline constexpr std::uint8_t opl_operator_offsets = 0x16;  // offsets a group spans

// --- channel groups ------------------------------------------------------------------------------
inline constexpr std::uint8_t opl_fnum_low = 0xA0;
inline constexpr std::uint8_t opl_key_block = 0xB0;  // key on, block, F-number bits 9-8
inline constexpr std::uint8_t opl_key_on = 0x20;
inline constexpr int opl_block_shift = 2;
inline constexpr std::uint8_t opl_fnum_high = 0x03;
inline constexpr std::uint8_t opl_feedback_connection = 0xC0;
inline constexpr std::uint8_t opl_additive = 0x01;  // else frequency modulation
inline constexpr std::uint8_t opl_channels = 9;

// Operator offsets of channels 0 to 8; the carrier's is the modulator's plus opl_carrier_step.
inline constexpr std::uint8_t opl_modulator_offset[opl_channels] = {0x00, 0x01, 0x02, 0x08, 0x09,
                                                                    0x0A, 0x10, 0x11, 0x12};
inline constexpr std::uint8_t opl_carrier_step = 3;
