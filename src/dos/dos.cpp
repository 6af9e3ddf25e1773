// The DOS calls (int 21h): files, the clock, program exit.
#include <cstdint>

#include "dos/registers.h"
#include "pc/pc.h"

// Set by the int 24h handler of start.S: the critical error code in the low byte, a pending mark
// in the high byte.
extern "C" volatile std::uint16_t critical_error;

namespace {

constexpr std::uint16_t critical_error_pending = 0xFF00;
constexpr std::uint16_t first_critical_error = 19;

}  // namespace

dos_result dos_file_call(registers& r)
{
    critical_error = 0;  // a mark left by an earlier call is not this call's
    interrupt_21h(&r);
    const std::uint16_t noted = critical_error;
    critical_error = 0;
    const auto ax = static_cast<std::uint16_t>(r.eax);
    if (!(r.flags & carry_flag)) return {ax, 0};
    if (noted & critical_error_pending) {
        return {0, static_cast<std::uint16_t>(first_critical_error + low_byte(noted))};
    }
    return {0, ax};
}

dos_result dos_create(const char* name)
{
    registers r = program_registers();
    r.eax = 0x3C00;
    r.ecx = 0;
    r.edx = near_offset(name);
    return dos_file_call(r);
}

dos_result dos_write(std::uint16_t handle, const void* data, std::uint16_t count)
{
    registers r = program_registers();
    r.eax = 0x4000;
    r.ebx = handle;
    r.ecx = count;
    r.edx = near_offset(data);
    return dos_file_call(r);
}

dos_result dos_close(std::uint16_t handle)
{
    registers r = program_registers();
    r.eax = 0x3E00;
    r.ebx = handle;
    return dos_file_call(r);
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
    restore_critical_error_vector();
    interrupt_21h(&r);
    for (;;) {
    }
}
