// The recordings a run asks for (--wav, --vgm), attached to the machine's card for the run.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/vgm_file.h"
#include "host/wav_file.h"
#include "sim/adlib.h"
#include "sim/clock.h"

namespace host {

class AudioRecording {
public:
    // card may be null (a machine without a card): the files then hold the run's silence.
    AudioRecording(sim::AdlibCard* card, const sim::Clock& clock,
                   const std::optional<std::filesystem::path>& wav,
                   const std::optional<std::filesystem::path>& vgm);
    ~AudioRecording();
    AudioRecording(const AudioRecording&) = delete;
    AudioRecording& operator=(const AudioRecording&) = delete;

    // Empty when every file could be opened; else names the first that could not.
    const std::string& error() const { return error_; }
    // Takes the samples up to now, completes the files and detaches them from the card.
    // Returns what could not be written ("cannot write FILE: reason"), once.
    std::vector<std::string> finish();

private:
    sim::AdlibCard* card_;
    const sim::Clock& clock_;
    sim::picoseconds start_;
    std::unique_ptr<WavFile> wav_;
    std::unique_ptr<VgmFile> vgm_;
    std::string error_;
    bool finished_ = false;
};

}  // namespace host
