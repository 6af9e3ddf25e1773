// A window run of the simulated PC, one frame at a time: paces to the wall clock, takes the
// host's keys, shows frames at the display's refresh, plays the card's sound.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "sim/clock.h"
#include "sim/frame.h"
#include "window/audio_output.h"
#include "window/display.h"
#include "window/key_mapping.h"
#include "window/pacing.h"
#include "window/timing_log.h"
#include "window/title.h"

namespace host {

// What the host asked for since the last frame.
struct HostInput {
    std::vector<PcKey> keys;
    bool closed = false;  // the window was closed, or the process asked to end
};

class WindowSession {
public:
    // Null with error set when there is no display; sound is optional.
    static std::unique_ptr<WindowSession> open(const WindowOptions& options, std::string& error);
    ~WindowSession();

    // The steps of one frame, at the simulated moment `now` (the start of a vertical retrace):
    // wait until its wall time comes,
    void pace(sim::picoseconds now);
    // take the host's events,
    HostInput take_input();
    // and show the frame when a display refresh is due for it (frame null: not rendered).
    void present(sim::picoseconds now, const sim::Frame* frame);
    // Whether the next frame, due a frame period after `now`, will be worth rendering.
    bool wants_frame_after(sim::picoseconds now) const;

    // Null when the host has no audio device.
    AudioOutput* audio() { return audio_.get(); }
    // Whether the BIOS holds the program (Pause): the title says so.
    void set_paused(bool paused) { title_.set_paused(paused); }
    // After the run: the last frame stays on show until a key press or a close.
    void linger();
    // Shows frame at once (the final screen).
    void show(const sim::Frame& frame) { display_->show(frame); }

private:
    WindowSession(std::unique_ptr<WindowDisplay> display, std::unique_ptr<AudioOutput> audio,
                  const std::string& program);
    // Handles one event; returns true for a key press that ends the final screen.
    bool handle(const SDL_Event& event, HostInput& input);
    bool handle_window_key(const SDL_KeyboardEvent& key);
    void take_screenshot();
    void update_title();
    // Another program destroyed the window (said once).
    bool window_lost();
    nanoseconds frame_period() const;

    std::unique_ptr<WindowDisplay> display_;
    std::unique_ptr<AudioOutput> audio_;
    WallPacer pacer_;
    PresentSchedule schedule_;
    KeyTranslator keys_;
    TimingLog log_;
    std::string program_;
    WindowTitle title_;
    std::string title_on_show_;
    bool lost_said_ = false;
    sim::picoseconds last_sim_ = -1;
    sim::picoseconds sim_period_ = 0;
    nanoseconds released_ = 0;     // when the last frame was let go on
    nanoseconds handed_back_ = 0;  // when the simulated PC got control back after the last frame
    nanoseconds work_ = 0;         // how long the simulated PC takes to make a frame (a peak)
};

}  // namespace host
