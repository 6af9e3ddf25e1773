#include "host/run_watch.h"

#include <algorithm>
#include <cstdio>

#include "host/png_file.h"

namespace host {

namespace {
// Rendering starts this long before a capture, so that the frame it needs is scanned out.
constexpr sim::picoseconds capture_lead = 100 * sim::ps_per_ms;
}  // namespace

RunWatch::RunWatch(std::string program_name, const Options& options)
    : name_(std::move(program_name)), screenshot_(options.screenshot)
{
    for (const Capture& capture : options.captures)
        captures_.push_back({sim::from_seconds(capture.second), capture.file});
    std::stable_sort(captures_.begin(), captures_.end(),
                     [](const PendingCapture& a, const PendingCapture& b) { return a.at < b.at; });
    if (options.time_limit) time_limit_ = sim::from_seconds(*options.time_limit);
}

bool RunWatch::needs_frames(sim::picoseconds now) const
{
    return !captures_.empty() && captures_.front().at - now < capture_lead;
}

void RunWatch::on_frame(sim::Machine& machine, const sim::Frame* frame)
{
    const sim::picoseconds now = machine.now();
    settle_captures(now, frame);
    if (frame && !captures_.empty()) {
        held_ = *frame;
        holding_ = true;
    }
    if (time_limit_ && now >= *time_limit_) end_run(machine, "stopped at the time limit");
}

// A capture at T takes the last frame completed at or before T, known once a later one ends.
void RunWatch::settle_captures(sim::picoseconds now, const sim::Frame* frame)
{
    while (!captures_.empty() && captures_.front().at < now) {
        // Before the first rendered frame there is none at T: the first one stands for it.
        const sim::Frame* taken = holding_ ? &held_ : frame;
        if (!taken) return;
        save(captures_.front().file, *taken);
        captures_.erase(captures_.begin());
    }
}

void RunWatch::end_run(sim::Machine& machine, const std::string& why)
{
    stopped_ = true;
    std::fprintf(stderr, "%s: %s at %.3f s\n", name_.c_str(), why.c_str(),
                 sim::to_seconds(machine.now()));
    machine.stop(stopped_exit_code);
}

std::vector<std::string> RunWatch::finish(sim::Machine& machine)
{
    if (finished_ || !machine.program_ended()) return errors_;
    finished_ = true;
    const sim::picoseconds end = machine.now();
    const sim::Frame* settled = nullptr;
    auto final_screen = [&]() -> const sim::Frame& {
        if (!settled) settled = &machine.settle_frame();
        return *settled;
    };
    for (const PendingCapture& capture : captures_) {
        // No frame ended between the held one and the end: it is the last one at T.
        if (capture.at < end && holding_) {
            save(capture.file, held_);
        } else {
            save(capture.file, final_screen());
        }
    }
    captures_.clear();
    if (screenshot_) save(*screenshot_, final_screen());
    return errors_;
}

void RunWatch::save(const std::filesystem::path& file, const sim::Frame& frame)
{
    if (std::string error = write_png(file, frame); !error.empty())
        errors_.push_back(std::move(error));
}

}  // namespace host
