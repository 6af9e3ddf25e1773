/*
 * Word and block access for the simulated address space, built so that bytes in the VGA window go
 * to the card and addresses wrap at 1 MB.
 */
#include "sim/memory.h"

#include <cstring>

#include "sim/vga.h"

namespace sim {

Memory::Memory(Vga& vga) : vga_(vga) {}

std::uint16_t Memory::read16(std::uint32_t address) const
{
    // Each byte is masked on its own, so a word at FFFFFh takes its high byte from address 0.
    return static_cast<std::uint16_t>(read8(address) | (read8(address + 1) << 8));
}

void Memory::write16(std::uint32_t address, std::uint16_t value)
{
    write8(address, static_cast<std::uint8_t>(value));
    write8(address + 1, static_cast<std::uint8_t>(value >> 8));
}

void Memory::load(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count)
{
    // Past the VGA's window and short of the wrap, a plain copy.
    address &= address_space - 1;
    // Summed in 64 bits, since a large count could wrap a 32-bit end and pass the check.
    const std::uint64_t end = std::uint64_t{address} + count;
    if (end <= address_space && (end <= vga_window_start || address >= vga_window_end)) {
        std::memcpy(&bytes_[address], bytes, count);
        return;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t a = (address + i) & (address_space - 1);
        if (in_vga_window(a)) {
            vga_.write_memory(a - vga_window_start, bytes[i]);
        } else {
            bytes_[a] = bytes[i];
        }
    }
}

}  // namespace sim
