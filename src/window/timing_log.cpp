#include "window/timing_log.h"

#include <cinttypes>
#include <cstdlib>

namespace host {

TimingLog TimingLog::from_environment()
{
    TimingLog log;
    const char* path = std::getenv(timing_log_variable);
    if (path != nullptr && *path != '\0') log.file_.reset(std::fopen(path, "w"));
    return log;
}

nanoseconds TimingLog::relative(nanoseconds wall)
{
    if (!started_) {
        started_ = true;
        origin_ = wall;
    }
    return wall - origin_;
}

void TimingLog::frame(sim::picoseconds sim, nanoseconds wall, nanoseconds shown)
{
    if (!file_) return;
    const nanoseconds at = relative(wall);
    const nanoseconds shown_at = shown < 0 ? -1 : shown - origin_;
    std::fprintf(file_.get(), "frame %" PRId64 " %" PRId64 " %" PRId64 "\n", sim / 1000, at,
                 shown_at);
}

void TimingLog::resync(sim::picoseconds sim, nanoseconds wall)
{
    if (!file_) return;
    std::fprintf(file_.get(), "resync %" PRId64 " %" PRId64 "\n", sim / 1000, relative(wall));
}

void TimingLog::audio(double latency_seconds, int underruns)
{
    if (!file_) return;
    std::fprintf(file_.get(), "audio %" PRId64 " %d\n",
                 static_cast<std::int64_t>(latency_seconds * 1e9), underruns);
    std::fflush(file_.get());
}

}  // namespace host
