// Records the card's output as a WAV file: 16-bit PCM, mono, at the OPL2's own 49716 Hz.
// The header always matches the samples on disk: at the finish, after a failed write, and when
// SIGINT or SIGTERM ends the process mid-run.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/output_file.h"
#include "sim/audio_sink.h"

namespace host {

inline constexpr std::size_t wav_header_size = 44;
// The 44-byte header of a file with data_bytes bytes of samples.
std::array<std::uint8_t, wav_header_size> wav_header(std::uint32_t data_bytes);

class WavFile : public sim::AudioSink {
public:
    // Opens path for writing; ok() tells whether that worked.
    explicit WavFile(const std::filesystem::path& path);
    ~WavFile() override;
    WavFile(const WavFile&) = delete;
    WavFile& operator=(const WavFile&) = delete;

    bool ok() const { return file_.ok(); }
    // "cannot write FILE: reason", or empty.
    const std::string& error() const { return file_.error(); }
    void take_samples(const std::int16_t* mono, std::size_t count) override;
    // Adds count samples of silence.
    void add_silence(std::int64_t count);
    // Completes the header with the sizes and closes the file; later samples are dropped.
    // False if any write or the close failed.
    bool finish();

private:
    void flush();
    // The whole samples on disk.
    std::uint64_t data_bytes() const;

    OutputFile file_;
    std::vector<std::uint8_t> pending_;  // samples not yet written
    std::int64_t samples_ = 0;
    bool finished_ = false;
};

}  // namespace host
