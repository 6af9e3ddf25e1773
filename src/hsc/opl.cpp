#include "hsc/opl.h"

#include "pc/pc.h"

namespace {

// Status reads are the chip's clock: 6 let it take a register number, 35 a value.
void wait_status_reads(int count)
{
    for (int i = 0; i < count; ++i) port_in8(opl_status_port);
}

}  // namespace

void write_opl(std::uint8_t reg, std::uint8_t value)
{
    port_out8(opl_address_port, reg);
    wait_status_reads(6);
    port_out8(opl_data_port, value);
    wait_status_reads(35);
}

bool detect_opl()
{
    constexpr std::uint8_t both_masked = opl_timer_1_mask | opl_timer_2_mask;  // and stopped
    write_opl(opl_timer_control, both_masked);
    write_opl(opl_timer_control, opl_timer_reset_flags);  // a separate write
    const std::uint8_t idle = port_in8(opl_status_port);
    write_opl(opl_timer_1, 0xFF);  // overflows after one step
    write_opl(opl_timer_control, opl_timer_2_mask | opl_timer_1_start);
    wait_status_reads(100);  // at least 80 us
    const std::uint8_t expired = port_in8(opl_status_port);
    write_opl(opl_timer_control, both_masked);
    write_opl(opl_timer_control, opl_timer_reset_flags);
    return (idle & opl_status_flags) == 0 &&
           (expired & opl_status_flags) == (opl_status_irq | opl_status_timer_1);
}
