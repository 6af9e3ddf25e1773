#include "sim/memory.h"

#include "sim/vga.h"

namespace sim {

namespace {
constexpr std::uint32_t address_space = 0x100000;
constexpr std::uint32_t vga_window_start = 0xA0000;
constexpr std::uint32_t vga_window_end = 0xC0000;
constexpr std::uint32_t rom_start = 0xC0000;

bool in_vga_window(std::uint32_t address)
{
    return address >= vga_window_start && address < vga_window_end;
}
}  // namespace

Memory::Memory(Vga& vga) : vga_(vga), bytes_(address_space, 0) {}

std::uint8_t Memory::read8(std::uint32_t address) const
{
    address &= address_space - 1;  // the 8086's wrap at 1 MB
    if (in_vga_window(address)) return vga_.read_memory(address - vga_window_start);
    return bytes_[address];
}

void Memory::write8(std::uint32_t address, std::uint8_t value)
{
    address &= address_space - 1;
    if (in_vga_window(address)) {
        vga_.write_memory(address - vga_window_start, value);
    } else if (address < rom_start) {
        bytes_[address] = value;
    }
}

std::uint16_t Memory::read16(std::uint32_t address) const
{
    return static_cast<std::uint16_t>(read8(address) | (read8(address + 1) << 8));
}

void Memory::write16(std::uint32_t address, std::uint16_t value)
{
    write8(address, static_cast<std::uint8_t>(value));
    write8(address + 1, static_cast<std::uint8_t>(value >> 8));
}

void Memory::load(std::uint32_t address, const std::uint8_t* bytes, std::uint32_t count)
{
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
