#include "host/frame_captures.h"

#include <algorithm>

namespace host {

namespace {
// Rendering starts this long before a capture, so that the frame it needs is scanned out.
constexpr sim::picoseconds capture_lead = 100 * sim::ps_per_ms;
}  // namespace

FrameCaptures::FrameCaptures(const std::vector<double>& seconds, Save save) : save_(std::move(save))
{
    for (std::size_t i = 0; i < seconds.size(); ++i)
        pending_.push_back({sim::from_seconds(seconds[i]), i});
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.at < b.at; });
}

bool FrameCaptures::needs_frames(sim::picoseconds now) const
{
    return !pending_.empty() && pending_.front().at - now < capture_lead;
}

void FrameCaptures::on_frame(sim::picoseconds now, const sim::Frame* frame)
{
    // A capture at T is known once a frame after T ends.
    while (!pending_.empty() && pending_.front().at < now) {
        const sim::Frame* taken = holding_ ? &held_ : frame;
        if (!taken) break;
        save_(pending_.front().index, *taken);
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
    for (const Pending& capture : pending_) {
        // No frame ended between the held one and the end: it is the last one at T.
        save_(capture.index, capture.at < end && holding_ ? held_ : final_screen(machine));
    }
    pending_.clear();
}

const sim::Frame& FrameCaptures::final_screen(sim::Machine& machine)
{
    if (!settled_) settled_ = &machine.settle_frame();
    return *settled_;
}

}  // namespace host
