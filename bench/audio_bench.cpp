// The cost of the card's sound per simulated second of the tune: synthesised for a listener,
// and headless with nobody listening (no synthesis at all).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "music/music.h"
#include "sim/adlib.h"
#include "sim/machine.h"

namespace {

struct NullSink : sim::AudioSink {
    std::int64_t taken = 0;
    void take_samples(const std::int16_t*, std::size_t count) override
    {
        taken += static_cast<std::int64_t>(count);
    }
};

constexpr int simulated_seconds = 10;

// Each run on a fresh machine: the tune from its start, for simulated_seconds.
void play_tune(benchmark::State& state, bool listening)
{
    std::int64_t samples = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim::Machine m;
        NullSink sink;
        music_init();
        music_set_song(embedded_song);
        music_start();
        if (listening) m.adlib()->attach(sink);
        state.ResumeTiming();
        m.spend(simulated_seconds * sim::ps_per_second);
        m.adlib()->flush();
        state.PauseTiming();
        samples += m.adlib()->samples_made();
        music_shutdown();
        if (listening) m.adlib()->detach(sink);
        state.ResumeTiming();
    }
    state.counters["samples_per_sim_second"] = benchmark::Counter(
        static_cast<double>(samples) / static_cast<double>(state.iterations() * simulated_seconds));
    state.counters["sim_seconds"] =
        benchmark::Counter(simulated_seconds, benchmark::Counter::kIsIterationInvariantRate);
    state.SetLabel("10 simulated seconds an iteration");
}

void BM_TuneListened(benchmark::State& state)
{
    play_tune(state, true);
}
void BM_TuneHeadless(benchmark::State& state)
{
    play_tune(state, false);
}

}  // namespace

BENCHMARK(BM_TuneListened)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TuneHeadless)->Unit(benchmark::kMillisecond);
