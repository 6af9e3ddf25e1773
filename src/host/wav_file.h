// Records the card's output as a WAV file: 16-bit PCM, mono, at the OPL2's own 49716 Hz.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "sim/audio_sink.h"

namespace host {

class WavFile : public sim::AudioSink {
public:
    // Opens path for writing; ok() tells whether that worked.
    explicit WavFile(const std::filesystem::path& path);
    ~WavFile() override;
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    bool ok() const { return static_cast<bool>(file_); }
    void take_samples(const std::int16_t* mono, std::size_t count) override;
    // Adds count samples of silence.
    void add_silence(std::int64_t count);
    // Completes the header with the sizes and closes the file; later samples are dropped.
    void finish();
    std::int64_t sample_count() const { return samples_; }

private:
    void write_header();

    std::ofstream file_;
    std::int64_t samples_ = 0;
    bool finished_ = false;
};

}  // namespace host
