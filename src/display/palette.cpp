#include "display/palette.h"

#include "common/retrace.h"
#include "pc/pc.h"
#include "pc/vga_registers.h"

std::uint8_t saved_palette[768];

namespace {

constexpr int entries = 256;

struct colour {
    std::uint8_t component[3];
};

colour read_entry(std::uint8_t entry)
{
    port_out8(dac_read_index_port, entry);
    // Each read in a value of its own: built up byte by byte in memory and then returned as a
    // whole, the colour stalled the host's store forwarding once an entry.
    const std::uint8_t red = port_in8(dac_data_port);
    const std::uint8_t green = port_in8(dac_data_port);
    const std::uint8_t blue = port_in8(dac_data_port);
    return colour{{red, green, blue}};
}

void write_entry(std::uint8_t entry, const colour& value)
{
    port_out8(dac_write_index_port, entry);
    for (const std::uint8_t component : value.component) {
        port_out8(dac_data_port, component);
    }
}

void end_fade_step()
{
    wait_vertical_retrace();
    wait_vertical_retrace();
}

}  // namespace

void capture_palette()
{
    for (int entry = 0; entry < entries; ++entry) {
        const colour present = read_entry(static_cast<std::uint8_t>(entry));
        for (int c = 0; c < 3; ++c) {
            saved_palette[entry * 3 + c] = present.component[c];
        }
    }
}

void black_palette()
{
    for (int entry = 0; entry < entries; ++entry) {
        write_entry(static_cast<std::uint8_t>(entry), colour{{0, 0, 0}});
    }
}

void fade_in()
{
    for (int step = 0; step < 64; ++step) {
        for (int entry = 0; entry < entries; ++entry) {
            colour present = read_entry(static_cast<std::uint8_t>(entry));
            for (int c = 0; c < 3; ++c) {
                if (present.component[c] < saved_palette[entry * 3 + c]) {
                    ++present.component[c];
                }
            }
            write_entry(static_cast<std::uint8_t>(entry), present);
        }
        end_fade_step();
    }
}

void fade_out()
{
    for (int step = 0; step < 60; ++step) {
        for (int entry = entries - 1; entry >= 0; --entry) {
            colour present = read_entry(static_cast<std::uint8_t>(entry));
            for (std::uint8_t& component : present.component) {
                if (component > 0) {
                    --component;
                }
            }
            write_entry(static_cast<std::uint8_t>(entry), present);
        }
        end_fade_step();
    }
}
