// Records the card's register writes as a VGM 1.51 file for a YM3812 at 3579545 Hz: each write
// at its time, the gaps as waits in 44100 Hz samples counted from the start of the recording.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "host/output_file.h"
#include "sim/audio_sink.h"
#include "sim/clock.h"

namespace host {

class VgmFile : public sim::RegisterObserver {
public:
    static constexpr std::int64_t vgm_sample_rate = 44100;

    // The recording starts at start; ok() tells whether path could be opened.
    VgmFile(const std::filesystem::path& path, sim::picoseconds start);
    ~VgmFile() override;
    VgmFile(const VgmFile&) = delete;
    VgmFile& operator=(const VgmFile&) = delete;

    bool ok() const { return file_.ok(); }
    // "cannot write FILE: reason", or empty.
    const std::string& error() const { return file_.error(); }
    void register_written(sim::picoseconds time, std::uint8_t reg, std::uint8_t value) override;
    // Waits up to end, the end mark, the header; closes the file. False if a write or the
    // close failed.
    bool finish(sim::picoseconds end);

private:
    void wait_until(sim::picoseconds time);

    OutputFile file_;
    sim::picoseconds start_;
    std::int64_t samples_written_ = 0;
    std::vector<std::uint8_t> commands_;
    bool finished_ = false;
};

}  // namespace host
