// Ports, far memory and the interrupt flag, straight on the processor.
#include <cstdint>

#include "pc/pc.h"

std::uint8_t port_in8(std::uint16_t port)
{
    std::uint8_t value;
    asm volatile("inb %1, %0" : "=a"(value) : "Nd"(port));
    return value;
}

std::uint8_t port_wait8(std::uint16_t port, std::uint8_t mask, std::uint8_t value)
{
    std::uint8_t read;
    do {
        read = port_in8(port);
    } while ((read & mask) != value);
    return read;
}

void port_out8(std::uint16_t port, std::uint8_t value)
{
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}

void port_out16(std::uint16_t port, std::uint16_t value)
{
    asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}

// FS is ours alone: compiled code relies on DS = ES = SS, and the interrupt stubs save FS.
std::uint8_t far_peek8(std::uint16_t segment, std::uint16_t offset)
{
    std::uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<std::uint32_t>(offset)));
    return value;
}

void far_poke8(std::uint16_t segment, std::uint16_t offset, std::uint8_t value)
{
    asm volatile("movw %w0, %%fs\n\tmovb %2, %%fs:(%1)"
                 :
                 : "r"(segment), "r"(static_cast<std::uint32_t>(offset)), "q"(value));
}

void disable_interrupts()
{
    asm volatile("cli" : : : "memory");
}

void enable_interrupts()
{
    asm volatile("sti" : : : "memory");
}
