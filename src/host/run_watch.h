// What the command line asked of a run, whichever front end shows it: frames saved at
// simulated seconds (--capture) and at the end (--screenshot), and the time limit.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/frame_captures.h"
#include "sim/frame.h"
#include "sim/machine.h"

namespace host {

inline constexpr int stopped_exit_code = 124;

class RunWatch {
public:
    RunWatch(std::string program_name, const Options& options);

    // Whether the frames from now on must be rendered for a capture that comes soon.
    bool needs_frames(sim::picoseconds now) const;
    // From the front end's frame call: saves the captures that are due, and stops the run at
    // the time limit.
    void on_frame(sim::Machine& machine, const sim::Frame* frame);
    // Ends the run with exit code 124, saying why on standard error.
    [[noreturn]] void end_run(sim::Machine& machine, const std::string& why);
    bool has_time_limit() const { return time_limit_.has_value(); }
    // Whether a --capture is still to be taken: a run that only polls keys goes on for it.
    bool captures_pending() const { return captures_.pending(); }
    // Whether the run was ended here rather than by the program.
    bool stopped() const { return stopped_; }
    // After the run (once; nothing when the program never ran): saves the frames still owed.
    // Returns what could not be saved.
    std::vector<std::string> finish(sim::Machine& machine);

private:
    void save(const std::filesystem::path& file, const sim::Frame& frame);

    std::string name_;
    std::vector<std::filesystem::path> capture_files_;  // in command-line order
    FrameCaptures captures_;
    std::optional<std::filesystem::path> screenshot_;
    std::optional<sim::picoseconds> time_limit_;
    bool stopped_ = false;
    bool finished_ = false;
    std::vector<std::string> errors_;
};

}  // namespace host
