#include "window/audio_output.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace host {
namespace {

constexpr int wanted_rate = 48000;
constexpr int wanted_buffer = 256;  // frames: about 5 ms at 48 kHz
// The card's output arrives once a simulated frame, about every 14.3 ms.
constexpr double burst_seconds = 1.0 / 70.0;
// Room for the timing of the frames and the resampler handing out its output in blocks.
constexpr double safety_seconds = 0.006;
constexpr double tolerance_seconds = 0.002;

int frames_of(double seconds, int rate)
{
    return static_cast<int>(std::lround(seconds * rate));
}

}  // namespace

int AudioQueueControl::adjust(int queued, int incoming)
{
    const int depth = queued + incoming;
    if (queued == 0 || depth > target_ + hard_excess_periods * tolerance_) {
        // A start, a run dry, or a backlog after a stall: straight to the target.
        average_ = target_;
        return target_ - depth;
    }
    average_ = average_ < 0 ? depth : average_ + (depth - average_) / smoothing;
    const double error = target_ - average_;
    if (std::abs(error) <= tolerance_) return 0;
    // A stretch of at most 1%: far below what an ear hears as a change of pitch.
    const int most = std::max(1, incoming / 100);
    const int change = std::clamp(static_cast<int>(std::lround(error / smoothing)), -most, most);
    const int made = change != 0 ? change : (error > 0 ? 1 : -1);
    average_ += made;
    return made;
}

void scale_volume(std::int16_t* samples, std::size_t count, int percent)
{
    const int level = std::clamp(percent, 0, 100);
    if (level == 100) return;
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = static_cast<std::int16_t>(samples[i] * level / 100);
}

std::unique_ptr<AudioOutput> AudioOutput::open(int volume)
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
    // SDL's stand-ins for a missing device (a file, nothing at all) only when asked for by name.
    const std::string_view driver = SDL_GetCurrentAudioDriver();
    if ((driver == "disk" || driver == "dummy") && SDL_getenv("SDL_AUDIODRIVER") == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = wanted_rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = wanted_buffer;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 1, sim::opl_sample_rate, have.format,
                                                 have.channels, have.freq);
    if (stream == nullptr) {
        SDL_CloseAudioDevice(device);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::unique_ptr<AudioOutput>(new AudioOutput(device, have, stream, volume));
}

AudioOutput::AudioOutput(SDL_AudioDeviceID device, const SDL_AudioSpec& spec,
                         SDL_AudioStream* stream, int volume)
    : device_(device),
      spec_(spec),
      stream_(stream),
      control_(frames_of(burst_seconds + safety_seconds, spec.freq) + spec.samples,
               frames_of(tolerance_seconds, spec.freq)),
      volume_(volume)
{
}

AudioOutput::~AudioOutput()
{
    SDL_CloseAudioDevice(device_);
    SDL_FreeAudioStream(stream_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int AudioOutput::frame_bytes() const
{
    return spec_.channels * static_cast<int>(SDL_AUDIO_BITSIZE(spec_.format) / 8);
}

void AudioOutput::take_samples(const std::int16_t* mono, std::size_t count)
{
    if (volume_ < 100) {
        scaled_.assign(mono, mono + count);
        scale_volume(scaled_.data(), count, volume_);
        mono = scaled_.data();
    }
    SDL_AudioStreamPut(stream_, mono, static_cast<int>(count * sizeof(std::int16_t)));
}

void AudioOutput::stretch(int frames)
{
    // Linear interpolation of the chunk onto frames more (or fewer) frames.
    const int channels = spec_.channels;
    const auto* in = reinterpret_cast<const std::int16_t*>(chunk_.data());
    const int have = static_cast<int>(chunk_.size()) / frame_bytes();
    const int want = have + frames;
    if (have < 2 || want < 2) return;
    std::vector<std::int16_t> out(static_cast<std::size_t>(want * channels));
    for (int i = 0; i < want; ++i) {
        const double at = static_cast<double>(i) * (have - 1) / (want - 1);
        const int left = std::min(static_cast<int>(at), have - 2);
        const double weight = at - left;
        for (int c = 0; c < channels; ++c) {
            const double a = in[left * channels + c];
            const double b = in[(left + 1) * channels + c];
            out[static_cast<std::size_t>(i * channels + c)] =
                static_cast<std::int16_t>(std::lround(a + (b - a) * weight));
        }
    }
    chunk_.assign(reinterpret_cast<const std::uint8_t*>(out.data()),
                  reinterpret_cast<const std::uint8_t*>(out.data() + out.size()));
}

void AudioOutput::adjust_length(int frames, bool reset)
{
    if (frames == 0) return;
    if (!reset) return stretch(frames);
    const auto size = static_cast<std::size_t>(frame_bytes());
    if (frames < 0) {
        // The oldest sound goes: what is heard next is what the program plays now.
        const std::size_t cut = std::min(chunk_.size(), static_cast<std::size_t>(-frames) * size);
        chunk_.erase(chunk_.begin(), chunk_.begin() + static_cast<std::ptrdiff_t>(cut));
        return;
    }
    // At the start or after running dry: silence ahead of the sound.
    chunk_.insert(chunk_.begin(), static_cast<std::size_t>(frames) * size, spec_.silence);
}

void AudioOutput::deliver()
{
    chunk_.resize(static_cast<std::size_t>(std::max(0, SDL_AudioStreamAvailable(stream_))));
    if (!chunk_.empty()) {
        const int got = SDL_AudioStreamGet(stream_, chunk_.data(), static_cast<int>(chunk_.size()));
        chunk_.resize(static_cast<std::size_t>(std::max(0, got)));
    }
    const int size = frame_bytes();
    const int queued = static_cast<int>(SDL_GetQueuedAudioSize(device_)) / size;
    const int incoming = static_cast<int>(chunk_.size()) / size;
    const bool reset = queued == 0 || queued + incoming > control_.reset_above();
    if (started_ && queued == 0) ++underruns_;
    adjust_length(control_.adjust(queued, incoming), reset);
    if (!chunk_.empty()) SDL_QueueAudio(device_, chunk_.data(), static_cast<Uint32>(chunk_.size()));
    if (!started_) {
        SDL_PauseAudioDevice(device_, 0);
        started_ = true;
    }
}

double AudioOutput::latency() const
{
    const double average = control_.average_depth();
    const double depth = average < 0 ? control_.target() : average;
    return (depth + spec_.samples) / spec_.freq;
}

}  // namespace host
