#include "host/audio_recording.h"

namespace host {

AudioRecording::AudioRecording(sim::AdlibCard* card, const sim::Clock& clock,
                               const std::optional<std::filesystem::path>& wav,
                               const std::optional<std::filesystem::path>& vgm)
    : card_(card), clock_(clock), start_(clock.now)
{
    if (wav) {
        wav_ = std::make_unique<WavFile>(*wav);
        error_ = wav_->error();
        if (card_) card_->attach(*wav_);
    }
    if (vgm) {
        vgm_ = std::make_unique<VgmFile>(*vgm, start_);
        if (error_.empty()) error_ = vgm_->error();
        if (card_) card_->attach(*vgm_);
    }
}

AudioRecording::~AudioRecording()
{
    finish();
}

std::vector<std::string> AudioRecording::finish()
{
    if (finished_) return {};
    finished_ = true;
    std::vector<std::string> errors;
    if (wav_) {
        if (card_) {
            card_->detach(*wav_);  // takes the samples up to now first
        } else {
            wav_->add_silence(sim::samples_before(clock_.now, sim::opl_sample_rate) -
                              sim::samples_before(start_, sim::opl_sample_rate));
        }
        if (!wav_->finish()) errors.push_back(wav_->error());
    }
    if (vgm_) {
        if (card_) card_->detach(*vgm_);
        if (!vgm_->finish(clock_.now)) errors.push_back(vgm_->error());
    }
    return errors;
}

}  // namespace host
