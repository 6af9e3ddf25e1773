#include "web/page_front_end.h"

#include "sim/machine.h"
#include "web/page.h"

namespace web {

void PageAudio::take_samples(const std::int16_t* mono, std::size_t count)
{
    samples_.insert(samples_.end(), mono, mono + count);
}

void PageAudio::deliver()
{
    if (samples_.empty()) return;
    page_play(samples_.data(), samples_.size());
    samples_.clear();
}

PageFrontEnd::PageFrontEnd(bool fast, std::vector<double> capture_seconds)
    : fast_(fast),
      captures_(capture_seconds,
                [this, seconds = capture_seconds](std::size_t i, const sim::Frame& frame) {
                    page_capture(seconds[i], to_rgba(frame), frame.width, frame.height);
                })
{
}

void PageFrontEnd::start(sim::Machine& machine)
{
    update_rendering(machine);
}

void PageFrontEnd::on_frame(sim::Machine& machine, const sim::Frame* frame)
{
    captures_.on_frame(machine.now(), frame);
    type_page_keys(machine.keyboard());
    play_sound(machine.adlib());
    if (frame && show_next_) {
        show(*frame);
        show_next_ = false;
    }
    if (page_due(sim::to_seconds(machine.now()) * 1000.0)) give_page_its_turn(frame);
    update_rendering(machine);
}

// In real time every frame is rendered and the latest one shown when the page draws; in fast
// mode only the frames that will be shown or saved.
void PageFrontEnd::update_rendering(sim::Machine& machine)
{
    machine.set_rendering(!fast_ || show_next_ || captures_.needs_frames(machine.now()));
}

// The picture on show is the latest frame (in fast mode, the next one rendered).
void PageFrontEnd::give_page_its_turn(const sim::Frame* frame)
{
    if (frame) {
        show(*frame);
    } else {
        show_next_ = true;
    }
    audio_.deliver();
    page_wait();
}

namespace {
// What a key of page_take_key does, from its code above the buffer entry (page.h).
sim::KeyAction action_of(int key)
{
    switch (key >> 16) {
        case 1:
            return sim::KeyAction::ctrl_break;
        case 2:
            return sim::KeyAction::pause;
        default:
            return sim::KeyAction::entry;
    }
}
}  // namespace

// The keys typed on the page since the last frame, into the keyboard as the window types its own.
void PageFrontEnd::type_page_keys(sim::Keyboard& keyboard)
{
    for (int key = page_take_key(); key >= 0; key = page_take_key())
        keyboard.type(static_cast<std::uint16_t>(key), action_of(key));
}

void PageFrontEnd::play_sound(sim::AdlibCard* card)
{
    if (card == nullptr) return;
    if (listening_ == nullptr && !fast_ && page_listening()) {
        listening_ = card;
        card->attach(audio_);
    }
    if (listening_ == nullptr) return;
    card->flush();
    if (!fast_) audio_.deliver();
}

void PageFrontEnd::show(const sim::Frame& frame)
{
    page_show(to_rgba(frame), frame.width, frame.height);
}

const std::uint8_t* PageFrontEnd::to_rgba(const sim::Frame& frame)
{
    rgba_.resize(frame.pixels.size() * 4);
    std::uint8_t* out = rgba_.data();
    for (const std::uint32_t pixel : frame.pixels) {
        *out++ = static_cast<std::uint8_t>(pixel >> 16);
        *out++ = static_cast<std::uint8_t>(pixel >> 8);
        *out++ = static_cast<std::uint8_t>(pixel);
        *out++ = 0xFF;
    }
    return rgba_.data();
}

void PageFrontEnd::finish(sim::Machine& machine)
{
    captures_.finish(machine);
    if (listening_) {
        listening_->flush();
        listening_->detach(audio_);
        if (!fast_) audio_.deliver();
        listening_ = nullptr;
    }
    show(machine.settle_frame());
}

}  // namespace web
