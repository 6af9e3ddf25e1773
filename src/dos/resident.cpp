// The services of resident.h.
#include "dos/resident.h"

#include <cstdint>

#include "dos/registers.h"

extern "C" char __bss_end[];

const char* dos_command_argument()
{
    // In a .COM the segment prefix starts the program's own segment: the tail is at 80h.
    static char argument[128];
    const std::uint16_t psp = program_segment();
    const std::uint8_t length = far_peek8(psp, 0x80);
    std::uint8_t i = 0;
    while (i < length && far_peek8(psp, 0x81 + i) == ' ') ++i;
    std::uint8_t n = 0;
    while (i < length && n < sizeof argument - 1) {
        const char c = static_cast<char>(far_peek8(psp, 0x81 + i++));
        if (c == '\r') break;
        argument[n++] = c;
    }
    argument[n] = 0;
    return argument;
}

dos_result dos_open_read(const char* name)
{
    registers r = program_registers();
    r.eax = 0x3D00;
    r.edx = near_offset(name);
    return dos_file_call(r);
}

dos_result dos_read(std::uint16_t handle, void* data, std::uint16_t count)
{
    registers r = program_registers();
    r.eax = 0x3F00;
    r.ebx = handle;
    r.ecx = count;
    r.edx = near_offset(data);
    return dos_file_call(r);
}

void dos_stay_resident(std::uint8_t code)
{
    registers r = program_registers();
    r.eax = 0x3100u | code;
    r.edx = (near_offset(__bss_end) + 15u) / 16u;
    restore_critical_error_vector();
    interrupt_21h(&r);
    for (;;) {
    }
}

bool bios_stuff_key(std::uint16_t key)
{
    registers r = program_registers();
    r.eax = 0x0500;
    r.ecx = key;
    interrupt_16h(&r);
    return low_byte(r.eax) == 0;
}

void bios_ctrl_break()
{
    constexpr std::uint16_t bios_data = 0x40;
    // Head = tail: the buffer is empty.
    far_poke8(bios_data, 0x1A, far_peek8(bios_data, 0x1C));
    far_poke8(bios_data, 0x1B, far_peek8(bios_data, 0x1D));
    far_poke8(bios_data, 0x71, far_peek8(bios_data, 0x71) | 0x80);
    registers r = program_registers();
    interrupt_1Bh(&r);
    bios_stuff_key(0);
}
