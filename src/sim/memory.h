// The real-mode address space: 1 MB of RAM and ROM, with A0000h-BFFFFh going to the VGA.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/pc.h"

namespace sim {

class Vga;

class Memory {
public:
    explicit Memory(Vga& vga);

    static constexpr std::uint32_t linear(far_ptr p)
    {
        return (static_cast<std::uint32_t>(p.segment) << 4) + p.offset;
    }

    std::uint8_t read8(std::uint32_t address) const;
    void write8(std::uint32_t address, std::uint8_t value);
    std::uint16_t read16(std::uint32_t address) const;
    void write16(std::uint32_t address, std::uint16_t value);

    // The BIOS's own stores: the same as the processor's, but writes into ROM as well.
    void load(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count);

private:
    Vga& vga_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace sim
