#include "host/text_dump.h"

#include "host/cp437.h"
#include "sim/vga.h"

namespace host {

namespace {
constexpr int rows = 25;
constexpr int columns = 80;
// The graphics controller's Miscellaneous register, and its bit that selects graphics modes.
constexpr std::uint8_t graphics_misc = 0x06;
constexpr std::uint8_t graphics_mode_bit = 0x01;
}  // namespace

std::string dump_text_screen(const sim::Vga& vga)
{
    // The start address counts character cells; odd/even keeps cell n's character at plane 0
    // offset 2n.
    const unsigned start = static_cast<unsigned>(vga.crtc(0x0C) << 8 | vga.crtc(0x0D));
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
    return (vga.graphics(graphics_misc) & graphics_mode_bit) == 0;
}

}  // namespace host
