// The bus: what one port access costs on the host, what the drawing and fading loops' steps cost,
// and how fast a program that waits for the retrace, or for each line's blanking, by polling 3DAh
// runs, with the fast-forward and without.
#include <benchmark/benchmark.h>

#include "common/retrace.h"
#include "pc/pc.h"
#include "sim/machine.h"

namespace {

void port_write(benchmark::State& state)
{
    sim::Machine machine;
    std::uint8_t value = 0;
    for (auto _ : state) port_out8(0x3C8, value++);
}
BENCHMARK(port_write);

void port_read(benchmark::State& state)
{
    sim::Machine machine;
    for (auto _ : state) benchmark::DoNotOptimize(port_in8(0x3C8));
}
BENCHMARK(port_read);

// A pixel as the glyph loops put it in the unchained mode: the map mask, then the byte.
void planar_pixel(benchmark::State& state)
{
    sim::Machine machine;
    video_set_mode(0x13);
    port_out16(0x3C4, 0x0604);  // chain-4 and odd/even off
    std::uint16_t x = 0;
    for (auto _ : state) {
        port_out8(0x3C4, 0x02);
        port_out8(0x3C5, static_cast<std::uint8_t>(1u << (x & 3)));
        far_poke8(0xA000, static_cast<std::uint16_t>(x >> 2), static_cast<std::uint8_t>(x));
        ++x;
    }
}
BENCHMARK(planar_pixel);

// One entry of a fade step: read back through the DAC, written again.
void dac_entry(benchmark::State& state)
{
    sim::Machine machine;
    std::uint8_t entry = 0;
    for (auto _ : state) {
        port_out8(0x3C7, entry);
        std::uint8_t rgb[3];
        for (std::uint8_t& c : rgb) c = port_in8(0x3C9);
        port_out8(0x3C8, entry++);
        for (const std::uint8_t c : rgb) port_out8(0x3C9, static_cast<std::uint8_t>(c + 1));
    }
}
BENCHMARK(dac_entry);

void retrace_polling(benchmark::State& state)
{
    sim::Machine machine;
    machine.set_fast_forward(state.range(0) != 0);
    const sim::picoseconds start = machine.now();
    for (auto _ : state) wait_vertical_retrace();
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(sim::to_seconds(machine.now() - start), benchmark::Counter::kIsRate);
}
BENCHMARK(retrace_polling)->ArgName("fast_forward")->Arg(0)->Arg(1)->UseRealTime();

// A raster band's wait, once a line: display enable back on, then off again.
void blanking_polling(benchmark::State& state)
{
    sim::Machine machine;
    machine.set_fast_forward(state.range(0) != 0);
    const sim::picoseconds start = machine.now();
    for (auto _ : state) {
        port_wait8(input_status_1_port, status_display_disabled, 0);
        port_wait8(input_status_1_port, status_display_disabled, status_display_disabled);
    }
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(sim::to_seconds(machine.now() - start), benchmark::Counter::kIsRate);
}
BENCHMARK(blanking_polling)->ArgName("fast_forward")->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
