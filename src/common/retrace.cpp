#include "common/retrace.h"

#include "pc/pc.h"
#include "pc/vga_registers.h"

void wait_vertical_retrace()
{
    // First out of a retrace that may be under way, so a call always waits for a fresh one.
    while ((port_in8(input_status_1_port) & status_vertical_retrace) != 0) {
    }
    while ((port_in8(input_status_1_port) & status_vertical_retrace) == 0) {
    }
}
