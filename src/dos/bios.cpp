// The video, keyboard and system BIOS calls (int 10h, 16h, 15h).
#include <cstdint>

#include "dos/registers.h"
#include "pc/pc.h"

void video_set_mode(std::uint8_t mode)
{
    registers r = program_registers();
    r.eax = mode;
    interrupt_10h(&r);
}

void video_set_cursor(std::uint8_t row, std::uint8_t column)
{
    registers r = program_registers();
    r.eax = 0x0200;
    r.edx = static_cast<std::uint32_t>(row) << 8 | column;
    interrupt_10h(&r);
}

cursor_position video_get_cursor()
{
    registers r = program_registers();
    r.eax = 0x0300;
    interrupt_10h(&r);
    return {high_byte(r.edx), low_byte(r.edx)};
}

std::uint8_t video_read_attribute()
{
    registers r = program_registers();
    r.eax = 0x0800;
    interrupt_10h(&r);
    return high_byte(r.eax);
}

far_ptr video_get_font(std::uint8_t which)
{
    registers r = program_registers();
    r.eax = 0x1130;
    r.ebx = static_cast<std::uint32_t>(which) << 8;
    interrupt_10h(&r);
    return {r.es, r.bp};
}

std::uint16_t key_read()
{
    registers r = program_registers();
    r.eax = 0x0000;
    interrupt_16h(&r);
    return static_cast<std::uint16_t>(r.eax);
}

bool key_waiting()
{
    registers r = program_registers();
    r.eax = 0x0100;
    interrupt_16h(&r);
    return (r.flags & zero_flag) == 0;
}

namespace {

bool interrupts_enabled()
{
    std::uint32_t flags;
    asm volatile("pushfl\n\tpopl %0" : "=r"(flags));
    return (flags & interrupt_flag) != 0;
}

std::uint16_t bios_tick_count()
{
    return far_peek8(0x40, 0x6C) | far_peek8(0x40, 0x6D) << 8;
}

// For a BIOS without the wait service (or with it busy): whole timer ticks of about 54.9 ms,
// rounded up. The count only moves while interrupts are enabled.
void wait_ticks(std::uint32_t microseconds)
{
    if (!interrupts_enabled()) return;
    const std::uint32_t ticks = (microseconds + 54924) / 54925;
    std::uint32_t passed = 0;
    std::uint16_t last = bios_tick_count();
    while (passed < ticks) {
        const std::uint16_t now = bios_tick_count();
        passed += static_cast<std::uint16_t>(now - last);
        last = now;
    }
}

}  // namespace

// In steps of at most FFFFh microseconds (CX = 0): DOSBox 0.74 corrupts memory from its wait
// service when CX is not zero, and a BIOS takes the shorter steps just as well.
void bios_wait(std::uint32_t microseconds)
{
    while (microseconds > 0) {
        const std::uint32_t step = microseconds < 0xFFFF ? microseconds : 0xFFFF;
        registers r = program_registers();
        r.eax = 0x8600;
        r.ecx = 0;
        r.edx = step;
        interrupt_15h(&r);
        if (r.flags & carry_flag) {
            wait_ticks(microseconds);
            return;
        }
        microseconds -= step;
    }
}
