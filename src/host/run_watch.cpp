#include "host/run_watch.h"

#include <cstdio>

#include "host/png_file.h"

namespace host {

namespace {

std::vector<double> seconds_of(const std::vector<Capture>& captures)
{
    std::vector<double> seconds;
    for (const Capture& capture : captures) seconds.push_back(capture.second);
    return seconds;
}

std::vector<std::filesystem::path> files_of(const std::vector<Capture>& captures)
{
    std::vector<std::filesystem::path> files;
    for (const Capture& capture : captures) files.push_back(capture.file);
    return files;
}

}  // namespace

RunWatch::RunWatch(std::string program_name, const Options& options)
    : name_(std::move(program_name)),
      capture_files_(files_of(options.captures)),
      captures_(seconds_of(options.captures),
                [this](std::size_t i, const sim::Frame& frame) { save(capture_files_[i], frame); }),
      screenshot_(options.screenshot)
{
    if (options.time_limit) time_limit_ = sim::from_seconds(*options.time_limit);
}

bool RunWatch::needs_frames(sim::picoseconds now) const
{
    return captures_.needs_frames(now);
}

void RunWatch::on_frame(sim::Machine& machine, const sim::Frame* frame)
{
    const sim::picoseconds now = machine.now();
    captures_.on_frame(now, frame);
    if (time_limit_ && now >= *time_limit_) end_run(machine, "stopped at the time limit");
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
    captures_.finish(machine);
    if (screenshot_) save(*screenshot_, captures_.final_screen(machine));
    return errors_;
}

void RunWatch::save(const std::filesystem::path& file, const sim::Frame& frame)
{
    if (std::string error = write_png(file, frame); !error.empty())
        errors_.push_back(std::move(error));
}

}  // namespace host
