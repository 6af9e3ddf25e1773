// Records the card's register writes as a VGM 1.51 file for a YM3812 at 3579545 Hz: each write
// at its time, the gaps as waits in 44100 Hz samples counted from the start of the recording.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "sim/audio_sink.h"
#include "sim/clock.h"

namespace sim {

class VgmRecorder : public RegisterObserver {
public:
    static constexpr std::int64_t vgm_sample_rate = 44100;

    // The recording starts at start; ok() tells whether path could be opened.
    VgmRecorder(const std::filesystem::path& path, picoseconds start);
    ~VgmRecorder() override;
    VgmRecorder(const VgmRecorder&) = delete;
    VgmRecorder& operator=(const VgmRecorder&) = delete;

    bool ok() const { return static_cast<bool>(file_); }
    void register_written(picoseconds time, std::uint8_t reg, std::uint8_t value) override;
    // Waits up to end, the end mark, the header; closes the file.
    void finish(picoseconds end);

private:
    void wait_until(picoseconds time);

    std::ofstream file_;
    picoseconds start_;
    std::int64_t samples_written_ = 0;
    std::vector<std::uint8_t> commands_;
    bool finished_ = false;
};

}  // namespace sim
