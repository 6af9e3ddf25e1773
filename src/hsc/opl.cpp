#include "hsc/opl.h"

#include "pc/pc.h"

namespace {

// Status reads are the chip's clock: 6 let it take a register number, 35 a value.
void wait_status_reads(int count)
{
    for (int i = 0; i < count; ++i) port_in8(opl_address_port);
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
    write_opl(0x04, 0x60);  // both timers stopped and masked
    write_opl(0x04, 0x80);  // flags cleared: a separate write
    const std::uint8_t idle = port_in8(opl_address_port);
    write_opl(0x02, 0xFF);  // timer 1 overflows after one 80 us step
    write_opl(0x04, 0x21);
    wait_status_reads(100);  // at least 80 us
    const std::uint8_t expired = port_in8(opl_address_port);
    write_opl(0x04, 0x60);
    write_opl(0x04, 0x80);
    return (idle & 0xE0) == 0x00 && (expired & 0xE0) == 0xC0;
}
