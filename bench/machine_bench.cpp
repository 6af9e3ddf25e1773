// The bus: what one port access costs on the host, and how fast a program that waits for the
// retrace, or for each line's blanking, by polling 3DAh runs, with the fast-forward and without.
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
