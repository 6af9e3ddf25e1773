// A line per frame of where the simulated clock and the window stood on the wall clock, for
// the tests that check the pacing: written when ZUZAD_WINDOW_TIMING_LOG names a file.
#pragma once

#include <cstdio>
#include <memory>

#include "sim/clock.h"
#include "window/pacing.h"

namespace host {

inline constexpr const char* timing_log_variable = "ZUZAD_WINDOW_TIMING_LOG";

class TimingLog {
public:
    // Open when the variable names a file that can be written.
    static TimingLog from_environment();
    bool open() const { return file_ != nullptr; }

    // Lines: "frame SIM WALL SHOWN" (SIM the frame's simulated time, WALL when the window let it
    // go on, SHOWN when it was presented or -1, all in ns, WALL and SHOWN from the first
    // frame's wall time), "resync SIM WALL" after a stall, "audio LATENCY_NS UNDERRUNS" at
    // the end.
    void frame(sim::picoseconds sim, nanoseconds wall, nanoseconds shown);
    void resync(sim::picoseconds sim, nanoseconds wall);
    void audio(double latency_seconds, int underruns);

private:
    struct Closer {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    nanoseconds relative(nanoseconds wall);

    std::unique_ptr<std::FILE, Closer> file_;
    bool started_ = false;
    nanoseconds origin_ = 0;
};

}  // namespace host
