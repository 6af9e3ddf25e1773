// The simulated card's sound through the host's audio device: resampled to the device's rate
// and queued just deep enough that the device never runs dry.
#pragma once

#include <SDL2/SDL_audio.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/audio_sink.h"

namespace host {

// Keeps the device's queue near its target depth. The simulated PC follows the wall clock and
// the device its own crystal, so the two drift apart by a few parts in ten thousand; one frame
// of audio more or less now and then (inaudible) holds the queue where it belongs.
class AudioQueueControl {
public:
    // Depths in device frames (one sample per channel).
    AudioQueueControl(int target, int tolerance) : target_(target), tolerance_(tolerance) {}

    // The queue holds queued frames and incoming ones are about to join it: how many frames to
    // add to them or, when negative, to take from them. At the start, after running dry or
    // beyond reset_above() the change brings the queue straight to the target (silence added,
    // the oldest sound dropped); otherwise it is a stretch of the incoming sound by at most 1%.
    int adjust(int queued, int incoming);
    int target() const { return target_; }
    int reset_above() const { return target_ + hard_excess_periods * tolerance_; }
    // The depth just after a push, averaged.
    double average_depth() const { return average_; }

private:
    static constexpr int hard_excess_periods = 8;  // beyond target + 8 tolerances: cut at once
    static constexpr double smoothing = 16;
    int target_;
    int tolerance_;
    double average_ = -1;
};

// The card's samples at percent of their level (0-100): only ever quieter, so never clipped.
void scale_volume(std::int16_t* samples, std::size_t count, int percent);

class AudioOutput : public sim::AudioSink {
public:
    // Null when the host has no audio device: the run is then silent. volume in percent.
    static std::unique_ptr<AudioOutput> open(int volume);
    ~AudioOutput() override;
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    void take_samples(const std::int16_t* mono, std::size_t count) override;
    // Hands what the card made since the last call to the device (once a frame).
    void deliver();
    // From a sample's making to its sound: the queue's depth after a push plus the device's
    // own buffer, in seconds.
    double latency() const;
    // How often the device ran dry after the start.
    int underruns() const { return underruns_; }

private:
    AudioOutput(SDL_AudioDeviceID device, const SDL_AudioSpec& spec, SDL_AudioStream* stream,
                int volume);
    void adjust_length(int frames, bool reset);
    void stretch(int frames);
    int frame_bytes() const;

    SDL_AudioDeviceID device_;
    SDL_AudioSpec spec_;
    SDL_AudioStream* stream_;
    AudioQueueControl control_;
    std::vector<std::uint8_t> chunk_;
    int volume_;
    std::vector<std::int16_t> scaled_;
    bool started_ = false;
    int underruns_ = 0;
};

}  // namespace host
