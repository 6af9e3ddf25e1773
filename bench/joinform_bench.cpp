// A whole headless run of the form: every field left empty, the file written.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "form/joinform.h"
#include "sim/keyboard.h"
#include "sim/machine.h"

namespace {

class Headless : public sim::FrontEnd {
public:
    void on_frame(sim::Machine& machine, const sim::Frame*) override
    {
        if (machine.keyboard().waiting_in_vain()) machine.stop(124);
    }
};

sim::KeyScript enter_presses(int count)
{
    return sim::KeyScript(static_cast<std::size_t>(count), sim::ScriptedKey{0x1C0D});
}

void joinform_run(benchmark::State& state)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "joinform_bench_XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    double simulated = 0;
    for (auto _ : state) {
        sim::Machine machine({true, folder, "JOINFORM"});
        machine.keyboard().set_script(enter_presses(15));
        Headless front_end;
        if (machine.run(joinform_main, front_end) != 0)
            state.SkipWithError("the run did not end with 0");
        simulated += sim::to_seconds(machine.now());
    }
    std::filesystem::remove_all(folder);
    state.counters["simulated_s"] = simulated;
    state.counters["simulated_s_per_s"] =
        benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
// One iteration: the program's globals start zeroed only once a process.
BENCHMARK(joinform_run)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
