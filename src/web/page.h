// What the page's JavaScript offers the simulated PC (page_imports.js passes each call on to the
// page object that started the module).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
// The page's clock, in milliseconds.
double page_now();
// Whether the run should give the page its turn now, at simulated millisecond sim_ms: it is
// ahead of the wall clock, or in fast mode has not let the page draw for a while.
int page_due(double sim_ms);
// Gives the page its turn: until the next animation frame, or in fast mode a moment.
void page_wait();
// A picture to show: width * height pixels, bytes red, green, blue, alpha.
void page_show(const std::uint8_t* rgba, int width, int height);
// Samples of the card, mono 16-bit at its own rate.
void page_play(const std::int16_t* samples, std::size_t count);
// The next key the page has for the PC: scan code and character as the BIOS buffers them, plus
// 1 << 16 for Ctrl-Break, 2 << 16 for Pause; -1 when there is none.
int page_take_key();
// Whether the page may play sound (browsers allow it after the first key or click).
int page_listening();
// A frame saved at simulated second `second`, in the bytes of page_show.
void page_capture(double second, const std::uint8_t* rgba, int width, int height);
}
