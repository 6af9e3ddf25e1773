// Cost of the VGA's hot paths: a 3DAh read, and a frame scanned out or only timed.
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

}  // namespace
