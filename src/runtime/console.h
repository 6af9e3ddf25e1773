// Console services: keys from the keyboard BIOS, text at the cursor, Ctrl-Break.
#pragma once

#include <cstdint>

#include "common/counted_string.h"

// Makes the console ready: notes the text colour under the cursor, forgets any key or
// Ctrl-Break of before, and takes over Ctrl-Break. Once a run, from start_program.
void init_console();
// Gives Ctrl-Break back to the handler it had before init_console; end_program calls it.
void release_console();

// One key as an 8-bit code, waiting for it; an extended key gives 0 now and its scan code at
// the next call. After Ctrl-Break: "^C", a line end, and the program ends with exit code 255.
std::uint8_t read_key();
// Whether a key is waiting; it stays in the buffer.
bool key_pressed();

// Text at the cursor in the console's colour, with line ends and scrolling.
void write_text(const counted_string& text);
void write_text(const char* text);  // a zero-ended constant
// A line end. After Ctrl-Break: "^C", a line end, and the program ends with exit code 255.
void write_line_end();
void write_line(const counted_string& text);  // write_text and write_line_end
void write_line(const char* text);
