// The headless front end: no window, no sound, simulated time as fast as the host runs it.
// Saves the frames asked for and ends runs that went on too long or wait in vain for a key.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "sim/frame.h"
#include "sim/front_end.h"
#include "sim/machine.h"

namespace host {

class HeadlessFrontEnd : public sim::FrontEnd {
public:
    HeadlessFrontEnd(std::string program_name, const Options& options);

    // Before the run: rendering for the frames that matter from the start.
    void start(sim::Machine& machine);
    void on_frame(sim::Machine& machine, const sim::Frame* frame) override;
    // After the run: saves the frames still owed; returns what could not be saved.
    std::vector<std::string> finish(sim::Machine& machine);

private:
    struct PendingCapture {
        sim::picoseconds at;
        std::filesystem::path file;
    };

    void settle_captures(sim::picoseconds now, const sim::Frame* frame);
    void save(const std::filesystem::path& file, const sim::Frame& frame);
    bool capture_near(sim::picoseconds now) const;
    [[noreturn]] void end_run(sim::Machine& machine, const std::string& why);

    std::string name_;
    std::vector<PendingCapture> captures_;  // in time order
    std::optional<std::filesystem::path> screenshot_;
    std::optional<sim::picoseconds> time_limit_;
    sim::Frame held_;  // the last complete frame while a capture is near
    bool holding_ = false;
    std::vector<std::string> errors_;
};

}  // namespace host
