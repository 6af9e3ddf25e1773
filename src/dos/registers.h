// Software interrupts with a register block, for the BIOS and DOS calls of this folder.
#pragma once

#include <cstdint>

#include "pc/pc.h"

// Layout shared with start.S.
struct registers {
    std::uint32_t eax;
    std::uint32_t ebx;
    std::uint32_t ecx;
    std::uint32_t edx;
    std::uint32_t esi;
    std::uint32_t edi;
    std::uint16_t bp;
    std::uint16_t ds;
    std::uint16_t es;
    std::uint16_t flags;
};

constexpr std::uint16_t carry_flag = 0x0001;
constexpr std::uint16_t zero_flag = 0x0040;
constexpr std::uint16_t interrupt_flag = 0x0200;

extern "C" {
void interrupt_10h(registers* r);
void interrupt_15h(registers* r);
void interrupt_16h(registers* r);
void interrupt_1Bh(registers* r);
void interrupt_21h(registers* r);

// Gives int 24h back the handler it had before start-up installed ours.
void restore_critical_error_vector();
}

// Runs an int 21h file call of r, as a dos_result. A call failed by a critical error (which DOS
// reports as 83, fail on int 24h) gives 19 + the critical error's code (19 write-protected,
// 21 drive not ready...), as the error itself would be reported.
dos_result dos_file_call(registers& r);

// The program's own segment: CS = DS = ES = SS in a .COM.
inline std::uint16_t program_segment()
{
    std::uint16_t segment;
    asm("movw %%cs, %0" : "=r"(segment));
    return segment;
}

// A block with every register zero but DS and ES, which hold the program's segment.
inline registers program_registers()
{
    registers r{};
    r.ds = program_segment();
    r.es = r.ds;
    return r;
}

// A near pointer of the program as the 16-bit offset that DOS takes in DX.
inline std::uint16_t near_offset(const void* pointer)
{
    return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(pointer));
}

inline std::uint8_t high_byte(std::uint32_t value)
{
    return static_cast<std::uint8_t>(value >> 8);
}
inline std::uint8_t low_byte(std::uint32_t value)
{
    return static_cast<std::uint8_t>(value);
}
