#include "window/pacing.h"

namespace host {
namespace {

constexpr sim::picoseconds ps_per_ns = 1000;
// While the simulated PC runs late, the picture still changes at least this often (in
// refreshes), so a slow host shows a slow picture rather than a frozen one.
constexpr nanoseconds refreshes_between_late_presents = 4;

}  // namespace

nanoseconds WallPacer::due(sim::picoseconds sim) const
{
    return wall_origin_ + (sim - sim_origin_) / ps_per_ns;
}

WallPacer::Step WallPacer::step(sim::picoseconds sim, nanoseconds now)
{
    if (!started_ || now - due(sim) > resync_after) {
        const bool resynced = started_;
        started_ = true;
        wall_origin_ = now;
        sim_origin_ = sim;
        return Step{now, 0, resynced};
    }
    const nanoseconds at = due(sim);
    return Step{at, at > now ? at - now : 0, false};
}

nanoseconds PresentSchedule::next_refresh(nanoseconds now) const
{
    if (last_refresh_ >= now) return last_refresh_;
    const nanoseconds periods = (now - last_refresh_ + refresh_ - 1) / refresh_;
    return last_refresh_ + periods * refresh_;
}

bool PresentSchedule::should_present(nanoseconds now, nanoseconds next_due, nanoseconds work) const
{
    if (refresh_ <= 0 || !refreshed_) return true;
    if (next_due - work >= next_refresh(now)) return true;
    return now - last_refresh_ >= refreshes_between_late_presents * refresh_;
}

}  // namespace host
