#include "host/text_dump.h"

#include "host/cp437.h"
#include "pc/vga_registers.h"
#include "sim/vga.h"

namespace host {

namespace {
constexpr int rows = 25;
constexpr int columns = 80;
}  // namespace

std::string dump_text_screen(const sim::Vga& vga)
{
    // The start address counts character cells; odd/even keeps cell n's character at plane 0
    // offset 2n.
    const unsigned start = static_cast<unsigned>(vga.crtc(crtc_start_address_high) << 8 |
                                                 vga.crtc(crtc_start_address_low));
    std::string text;
    for (int row = 0; row < rows; ++row) {
        std::string line;
        for (int column = 0; column < columns; ++column) {
            const auto offset = static_cast<std::uint16_t>(
                2 * (start + static_cast<unsigned>(row * columns + column)));
            append_utf8(line, cp437_to_unicode(vga.plane_byte(0, offset)));
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        text += line;
        text += '\n';
    }
    return text;
}

bool shows_text(const sim::Vga& vga)
{
    return (vga.graphics(graphics_misc) & graphics_alphanumeric_disable) == 0;
}

}  // namespace host
