#include "snow/sweep.h"

#include "pc/pc.h"
#include "pc/vga_registers.h"

std::int16_t sweep_level;
std::int16_t sweep_step;
std::uint16_t sweep_tint;

namespace {

constexpr int waits_per_value = 3;

void set_background(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    port_out8(dac_write_index_port, 0);
    port_out8(dac_data_port, red);
    port_out8(dac_data_port, green);
    port_out8(dac_data_port, blue);
}

void show_band_value(std::int16_t v)
{
    auto value = static_cast<std::uint8_t>(v);
    set_background(sweep_tint == 0 ? 0 : value, sweep_tint == 1 ? 0 : value, value);
    for (int i = 0; i < waits_per_value; ++i) wait_blanking_start();
}

}  // namespace

void start_sweep()
{
    sweep_level = 0;
    sweep_step = 1;
    sweep_tint = 0;
}

void set_doza_ramp()
{
    for (std::uint8_t i = 1; i <= 15; ++i) {
        port_out8(dac_write_index_port, i);
        for (int component = 0; component < 3; ++component) {
            port_out8(dac_data_port, static_cast<std::uint8_t>(4 * i));
        }
    }
}

void wait_blanking_start()
{
    port_wait8(input_status_1_port, status_display_disabled, 0);
    port_wait8(input_status_1_port, status_display_disabled, status_display_disabled);
}

void sweep_background()
{
    disable_interrupts();
    for (std::int16_t v = 0; v <= sweep_level; ++v) show_band_value(v);
    for (std::int16_t v = sweep_level; v >= 0; --v) show_band_value(v);
    set_background(0, 0, 0);
    enable_interrupts();
}

void advance_sweep()
{
    sweep_level += sweep_step;
    if (sweep_level > 62 || sweep_level == 0) sweep_step = -sweep_step;
    if (sweep_level == 0) ++sweep_tint;
    if (sweep_tint > 1) sweep_tint = 0;
}
