// The HSC-Tracker module player: one playback at a time on the OPL2 chip, driven from the BIOS
// user timer tick (interrupt 1Ch).
//
// Module layout: 128 instrument records of 12 bytes, a 51-byte order list, then the patterns,
// 64 rows of 9 channels x (note, effect). The player reads the module in place while it plays.
//
// Notes: 00h none, 01h-60h note on (n - 1 = 12 x block + semitone), 7Fh key off, 80h load the
// instrument that the effect byte's low seven bits name. Effects: 01h ends the pattern after
// its row; every other effect byte is ignored. Order list: 00h-7Fh a pattern, 80h-FEh a jump to
// position (byte - 80h), FFh back to position 0.
#pragma once

#include <cstdint>

inline constexpr std::uint16_t hsc_instrument_size = 12;
inline constexpr std::uint16_t hsc_order_offset = 128 * hsc_instrument_size;
inline constexpr std::uint16_t hsc_order_length = 51;
inline constexpr std::uint16_t hsc_pattern_offset = hsc_order_offset + hsc_order_length;
inline constexpr std::uint16_t hsc_pattern_size = 64 * 9 * 2;
inline constexpr std::uint8_t hsc_timer_interrupt = 0x1C;
inline constexpr std::uint8_t hsc_fade_ticks = 63;

// Forgets any song and looks for the card; true when one answered. Without a card the player
// still plays, silently: nothing is written to the chip.
bool hsc_create();
// Stops a playback, then keeps module for the next start.
void hsc_set_song(const std::uint8_t* module);
// Plays the song from position 0, row 0, at full volume, at speed 2: sets up the chip, loads
// instrument n on channel n, and as its last step puts the player on interrupt 1Ch. Nothing
// while playing or without a song.
void hsc_start();
// From the next tick on, the volume falls a step a tick to the chip's greatest attenuation;
// the rows go on. Nothing when not playing.
void hsc_fade();
// Takes the player off interrupt 1Ch first (the earlier vector back), then keys off and
// silences every channel. Nothing when not playing.
void hsc_stop();
bool hsc_playing();
