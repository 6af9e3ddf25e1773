// The PC interface: everything the programs may ask of the machine they run on.
//
// Program code (everything above src/pc) reaches ports, memory, interrupts, the BIOS and DOS only
// through these calls. There are two implementations: the simulated PC (src/sim) and real DOS.
// Freestanding: no hosted headers, no exceptions, no heap.
#pragma once

#include <cstdint>

#include "pc/pc_types.h"

// --- ports (in, out) -----------------------------------------------------------------------------
std::uint8_t port_in8(std::uint16_t port);
void port_out8(std::uint16_t port, std::uint8_t value);
// A 16-bit out writes the low byte to port and the high byte to port + 1.
void port_out16(std::uint16_t port, std::uint16_t value);
// Reads port until the bits in mask read as value, and returns the read that did: a poll loop,
// `while ((port_in8(port) & mask) != value) {}`, that the machine may run faster than read by read.
std::uint8_t port_wait8(std::uint16_t port, std::uint8_t mask, std::uint8_t value);

// --- far memory (segment:offset) -----------------------------------------------------------------
std::uint8_t far_peek8(std::uint16_t segment, std::uint16_t offset);
void far_poke8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value);

// --- interrupts (cli, sti, int 21h 35h and 25h) --------------------------------------------------
void disable_interrupts();
void enable_interrupts();
far_ptr dos_get_vector(std::uint8_t number);
void dos_set_vector(std::uint8_t number, far_ptr vector);
// The far address at which the machine enters handler as an interrupt service routine.
far_ptr handler_vector(interrupt_handler handler);

// --- video BIOS (int 10h) ------------------------------------------------------------------------
void video_set_mode(std::uint8_t mode);                        // AH = 00h
void video_set_cursor(std::uint8_t row, std::uint8_t column);  // AH = 02h, page 0
cursor_position video_get_cursor();                            // AH = 03h, page 0
std::uint8_t video_read_attribute();                           // AH = 08h: attribute at the cursor
far_ptr video_get_font(std::uint8_t which);                    // AX = 1130h, BH = which; ES:BP

// --- keyboard BIOS (int 16h) ---------------------------------------------------------------------
// A key word: scan code in the high byte, character in the low byte (0 for an extended key).
std::uint16_t key_read();  // AH = 00h: waits for a key and takes it from the buffer
bool key_waiting();        // AH = 01h: leaves the key in the buffer

// --- system BIOS (int 15h) -----------------------------------------------------------------------
void bios_wait(std::uint32_t microseconds);  // AH = 86h

// --- DOS (int 21h) -------------------------------------------------------------------------------
dos_result dos_create(const char* name);  // AH = 3Ch, attribute 0; name ends in a zero byte
dos_result dos_write(std::uint16_t handle, const void* data, std::uint16_t count);  // AH = 40h
dos_result dos_close(std::uint16_t handle);                                         // AH = 3Eh
dos_time dos_get_time();                                                            // AH = 2Ch
[[noreturn]] void dos_exit(std::uint8_t code);                                      // AH = 4Ch

// On the simulated PC the calls on the hot paths (ports, far memory) are defined inline, so that
// they compile into the program's own loops.
#ifdef ZUZAD_SIMULATED_PC
#include "sim/pc_inline.h"
#endif
