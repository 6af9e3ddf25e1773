// The snow effect headless: how many simulated seconds pass per wall-clock second, with the
// picture scanned out and without.
#include <benchmark/benchmark.h>

#include "sim/clock.h"
#include "sim/front_end.h"
#include "sim/machine.h"
#include "snow/idledrift.h"

namespace {

constexpr double simulated_seconds = 10.0;
constexpr int stopped = 77;

class StopAt : public sim::FrontEnd {
public:
    explicit StopAt(sim::picoseconds end) : end_(end) {}
    void on_frame(sim::Machine& machine, const sim::Frame*) override
    {
        if (machine.now() >= end_) machine.stop(stopped);
    }

private:
    sim::picoseconds end_;
};

void run_idledrift(benchmark::State& state)
{
    const bool rendering = state.range(0) != 0;
    double simulated = 0;
    for (auto _ : state) {
        sim::Machine machine;
        machine.set_rendering(rendering);
        StopAt front_end(sim::from_seconds(simulated_seconds));
        const int code = machine.run(idledrift_main, front_end);
        if (code != stopped) state.SkipWithError("the run ended on its own");
        simulated += sim::to_seconds(machine.now());
    }
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(run_idledrift)
    ->ArgName("rendering")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
