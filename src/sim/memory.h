// The real-mode address space: 1 MB of RAM and ROM, with A0000h-BFFFFh going to the VGA.
#pragma once

#include <cstdint>

#include "pc/pc_types.h"
#include "sim/vga.h"
#include "sim/zeroed_array.h"

namespace sim {

class Memory {
public:
    explicit Memory(Vga& vga);

    static constexpr std::uint32_t linear(far_ptr p)
    {
        return (static_cast<std::uint32_t>(p.segment) << 4) + p.offset;
    }

    std::uint8_t read8(std::uint32_t address) const
    {
        address &= address_space - 1;  // the 8086's wrap at 1 MB
        if (in_vga_window(address)) return vga_.read_memory(address - vga_window_start);
        return bytes_[address];
    }
    void write8(std::uint32_t address, std::uint8_t value)
    {
        address &= address_space - 1;
        if (in_vga_window(address)) {
            vga_.write_memory(address - vga_window_start, value);
        } else if (address < rom_start) {
            bytes_[address] = value;
        }
    }
    std::uint16_t read16(std::uint32_t address) const;
    void write16(std::uint32_t address, std::uint16_t value);

    // The BIOS's own stores: the same as the processor's, but writes into ROM as well.
    void load(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count);

    // The decoding, for a caller that holds the VGA itself.
    static constexpr std::uint32_t vga_window_start = 0xA0000;
    static constexpr bool in_vga_window(std::uint32_t address)
    {
        return address >= vga_window_start && address < vga_window_end;
    }

private:
    static constexpr std::uint32_t address_space = 0x100000;
    static constexpr std::uint32_t vga_window_end = 0xC0000;
    static constexpr std::uint32_t rom_start = 0xC0000;

    Vga& vga_;
    ZeroedArray<std::uint8_t> bytes_{address_space};
};

}  // namespace sim
