// The page as the simulated PC's front end: it shows frames on the page's canvas, plays the
// card through the page's audio, types the keys the page hands over, and paces the run to the
// page's clock by giving the page its turn whenever the run is ahead.
#pragma once

#include <cstdint>
#include <vector>

#include "host/frame_captures.h"
#include "sim/adlib.h"
#include "sim/audio_sink.h"
#include "sim/front_end.h"
#include "sim/keyboard.h"

namespace web {

// The card's samples on their way to the page.
class PageAudio : public sim::AudioSink {
public:
    void take_samples(const std::int16_t* mono, std::size_t count) override;
    void deliver();

private:
    std::vector<std::int16_t> samples_;
};

class PageFrontEnd : public sim::FrontEnd {
public:
    PageFrontEnd(bool fast, std::vector<double> capture_seconds);

    // Before the run.
    void start(sim::Machine& machine);
    void on_frame(sim::Machine& machine, const sim::Frame* frame) override;
    // After the run: the captures still owed, the card silenced, the final screen shown.
    void finish(sim::Machine& machine);

private:
    void type_page_keys(sim::Keyboard& keyboard);
    void play_sound(sim::AdlibCard* card);
    void give_page_its_turn(const sim::Frame* frame);
    void show(const sim::Frame& frame);
    // The frame as the page's canvas takes it: bytes red, green, blue, alpha.
    const std::uint8_t* to_rgba(const sim::Frame& frame);
    void update_rendering(sim::Machine& machine);

    bool fast_;
    host::FrameCaptures captures_;
    PageAudio audio_;
    sim::AdlibCard* listening_ = nullptr;
    bool show_next_ = false;  // fast mode: show the next frame rendered
    std::vector<std::uint8_t> rgba_;
};

}  // namespace web
