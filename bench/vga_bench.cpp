// Cost of the VGA's hot paths: a 3DAh read, a frame scanned out or only timed, and a program
// waiting for the retrace hours into a run.
#include <benchmark/benchmark.h>

#include "sim/clock.h"
#include "sim/memory.h"
#include "sim/vga.h"
#include "sim/video_bios.h"

namespace {

struct Rig {
    explicit Rig(std::uint8_t mode) { bios.set_mode(mode); }
    sim::Clock clock;
    sim::Vga vga{clock};
    sim::Memory memory{vga};
    sim::VideoBios bios{vga, memory};
};

void status_read(benchmark::State& state)
{
    Rig rig(0x13);
    for (auto _ : state) {
        rig.clock.now += sim::port_access_cost;
        benchmark::DoNotOptimize(rig.vga.read_port(0x3DA));
    }
}
BENCHMARK(status_read);

void frame(benchmark::State& state, std::uint8_t mode, bool rendering)
{
    Rig rig(mode);
    for (std::uint32_t o = 0; o < 0x10000; ++o)
        rig.vga.write_memory(o, static_cast<std::uint8_t>(o * 7));
    rig.vga.set_rendering(rendering);
    for (auto _ : state) {
        rig.clock.now = rig.vga.next_retrace_start(rig.clock.now);
        rig.vga.catch_up();
        benchmark::DoNotOptimize(rig.vga.frame().pixels.data());
    }
}
BENCHMARK_CAPTURE(frame, mode13h_rendered, 0x13, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, mode03h_rendered, 0x03, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frame, mode13h_timed_only, 0x13, false)->Unit(benchmark::kMicrosecond);

// One simulated second of a program blocked in a wait (for a key, say), hours into a run: the
// machine moves from retrace to retrace, bringing the beam along and asking for the next one.
// The cost must not grow with the hours since the beam's timing was set.
void waiting_hours_in(benchmark::State& state)
{
    Rig rig(0x13);
    rig.clock.now = state.range(0) * 3600 * sim::ps_per_second;
    rig.vga.catch_up();
    for (auto _ : state) {
        const sim::picoseconds end = rig.clock.now + sim::ps_per_second;
        while (rig.clock.now < end) {
            rig.clock.now = rig.vga.next_retrace_start(rig.clock.now);
            rig.vga.catch_up();
        }
    }
    state.SetLabel("per simulated second");
}
BENCHMARK(waiting_hours_in)
    ->ArgName("hours")
    ->Arg(0)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
