// DOS services that only our own DOS tools use (the key feeder and the screen dump of
// tools/dosbox); the programs stay within pc.h.
#pragma once

#include <cstdint>

#include "pc/pc.h"

// Like handler_vector, but the stub first calls previous as an interrupt (for hooking a hardware
// interrupt such as the timer's, whose BIOS handler must still run).
far_ptr chained_handler_vector(interrupt_handler handler, far_ptr previous);

// The program's command tail: the text after its name, without the leading blanks, ending in a
// zero byte.
const char* dos_command_argument();

dos_result dos_open_read(const char* name);                                  // AX = 3D00h
dos_result dos_read(std::uint16_t handle, void* data, std::uint16_t count);  // AH = 3Fh
// Ends the program but keeps its segment up to the end of its .bss resident (AH = 31h).
[[noreturn]] void dos_stay_resident(std::uint8_t code);

// int 16h AH = 05h: false when the buffer is full.
bool bios_stuff_key(std::uint16_t key);
// Ctrl-Break as the keyboard BIOS does it: empties the buffer, calls int 1Bh, queues a 0 word.
void bios_ctrl_break();
