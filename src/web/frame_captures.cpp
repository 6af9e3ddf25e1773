#include "web/frame_captures.h"

#include <algorithm>

namespace web {

namespace {
// Rendering starts this long before a capture, so that the frame it needs is scanned out.
constexpr sim::picoseconds capture_lead = 100 * sim::ps_per_ms;
}  // namespace

FrameCaptures::FrameCaptures(std::vector<double> seconds, Save save) : save_(std::move(save))
{
    for (const double second : seconds) pending_.push_back({sim::from_seconds(second), second});
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.at < b.at; });
}

bool FrameCaptures::needs_frames(sim::picoseconds now) const
{
    return !pending_.empty() && pending_.front().at - now < capture_lead;
}

void FrameCaptures::on_frame(sim::picoseconds now, const sim::Frame* frame)
{
    while (!pending_.empty() && pending_.front().at < now) {
        const sim::Frame* taken = holding_ ? &held_ : frame;
        if (!taken) break;
        save_(pending_.front().second, *taken);
        pending_.erase(pending_.begin());
    }
    if (frame && !pending_.empty()) {
        held_ = *frame;
        holding_ = true;
    }
}

void FrameCaptures::finish(sim::Machine& machine)
{
    const sim::picoseconds end = machine.now();
    const sim::Frame* settled = nullptr;
    for (const Pending& capture : pending_) {
        // No frame ended between the held one and the end: it is the last one at T.
        if (capture.at < end && holding_) {
            save_(capture.second, held_);
            continue;
        }
        if (!settled) settled = &machine.settle_frame();
        save_(capture.second, *settled);
    }
    pending_.clear();
}

}  // namespace web
