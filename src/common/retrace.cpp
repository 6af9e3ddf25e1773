#include "common/retrace.h"

#include "pc/pc.h"
#include "pc/vga_registers.h"

void wait_vertical_retrace()
{
    // First out of a retrace that may be under way, so a call always waits for a fresh one.
    port_wait8(input_status_1_port, status_vertical_retrace, 0);
    port_wait8(input_status_1_port, status_vertical_retrace, status_vertical_retrace);
}
