#include "common/retrace.h"

#include "common/vga_ports.h"
#include "pc/pc.h"

namespace {
constexpr std::uint8_t vertical_retrace = 0x08;
}  // namespace

void wait_vertical_retrace()
{
    // First out of a retrace that may be under way, so a call always waits for a fresh one.
    while ((port_in8(input_status_1) & vertical_retrace) != 0) {
    }
    while ((port_in8(input_status_1) & vertical_retrace) == 0) {
    }
}
