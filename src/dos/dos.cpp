// The DOS calls (int 21h): files, the clock, program exit.
#include <cstdint>

#include "dos/registers.h"
#include "pc/pc.h"

namespace {

dos_result result_of(const registers& r)
{
    const auto ax = static_cast<std::uint16_t>(r.eax);
    if (r.flags & carry_flag) return {0, ax};
    return {ax, 0};
}

}  // namespace

dos_result dos_create(const char* name)
{
    registers r = program_registers();
    r.eax = 0x3C00;
    r.ecx = 0;
    r.edx = near_offset(name);
    interrupt_21h(&r);
    return result_of(r);
}

dos_result dos_write(std::uint16_t handle, const void* data, std::uint16_t count)
{
    registers r = program_registers();
    r.eax = 0x4000;
    r.ebx = handle;
    r.ecx = count;
    r.edx = near_offset(data);
    interrupt_21h(&r);
    return result_of(r);
}

dos_result dos_close(std::uint16_t handle)
{
    registers r = program_registers();
    r.eax = 0x3E00;
    r.ebx = handle;
    interrupt_21h(&r);
    return result_of(r);
}

dos_time dos_get_time()
{
    registers r = program_registers();
    r.eax = 0x2C00;
    interrupt_21h(&r);
    return {high_byte(r.ecx), low_byte(r.ecx), high_byte(r.edx), low_byte(r.edx)};
}

void dos_exit(std::uint8_t code)
{
    registers r = program_registers();
    r.eax = 0x4C00u | code;
    interrupt_21h(&r);
    for (;;) {
    }
}
