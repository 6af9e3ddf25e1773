#include "sim/opl_synth.h"

#include <algorithm>

extern "C" {
#include <adplug/nukedopl.h>
}

namespace sim {

class OplCore {
public:
    OplCore() { OPL3_Reset(&chip_, static_cast<Bit32u>(opl_sample_rate)); }
    void write(std::uint8_t reg, std::uint8_t value) { OPL3_WriteReg(&chip_, reg, value); }
    std::int16_t next_sample()
    {
        Bit16s stereo[2];
        OPL3_Generate(&chip_, stereo);  // in OPL2 mode both sides carry every channel
        return stereo[0];
    }

private:
    opl3_chip chip_{};
};

namespace {

// Operator registers exist for offsets 00h-05h, 08h-0Dh and 10h-15h of each group.
bool is_operator_offset(int offset)
{
    return offset >= 0 && offset < 0x16 && (offset & 0x07) < 6;
}

}  // namespace

bool is_opl2_sound_register(std::uint8_t reg)
{
    if (reg == 0x08 || reg == 0xBD) return true;
    for (int group : {0x20, 0x40, 0x60, 0x80, 0xE0})
        if (is_operator_offset(reg - group)) return true;
    for (int group : {0xA0, 0xB0, 0xC0})
        if (reg >= group && reg <= group + 8) return true;
    return false;
}

OplSynth::OplSynth() : core_(std::make_unique<OplCore>()) {}
OplSynth::~OplSynth() = default;

void OplSynth::write(picoseconds time, std::uint8_t reg, std::uint8_t value)
{
    generate_until(time);
    if (reg == 0x01) {
        const bool on = (value & 0x20) != 0;
        if (on == wave_select_) return;
        wave_select_ = on;
        for (int offset = 0; offset < 0x16; ++offset)
            if (is_operator_offset(offset)) feed_wave(static_cast<std::uint8_t>(0xE0 + offset));
        return;
    }
    if (!is_opl2_sound_register(reg)) return;
    if (reg >= 0xE0) {
        wave_[reg - 0xE0] = value;
        feed_wave(reg);
        return;
    }
    // C0h-C8h: the high nibble routes an OPL3's outputs and means nothing on an OPL2.
    feed(reg, (reg >= 0xC0 && reg <= 0xC8) ? static_cast<std::uint8_t>(value & 0x0F) : value);
}

void OplSynth::feed_wave(std::uint8_t reg)
{
    feed(reg, wave_select_ ? static_cast<std::uint8_t>(wave_[reg - 0xE0] & 0x03) : 0);
}

void OplSynth::feed(std::uint8_t reg, std::uint8_t value)
{
    core_->write(reg, value);
}

void OplSynth::generate_until(picoseconds time)
{
    const std::int64_t due = samples_before(time, opl_sample_rate);
    if (sinks_.empty()) {
        next_sample_ = std::max(next_sample_, due);
        return;
    }
    constexpr std::int64_t chunk = 1024;
    std::int16_t buffer[chunk];
    while (next_sample_ < due) {
        const std::int64_t count = std::min(chunk, due - next_sample_);
        for (std::int64_t i = 0; i < count; ++i) buffer[i] = core_->next_sample();
        for (AudioSink* sink : sinks_) sink->take_samples(buffer, static_cast<std::size_t>(count));
        next_sample_ += count;
        samples_made_ += count;
    }
}

void OplSynth::attach(AudioSink& sink, picoseconds time)
{
    generate_until(time);
    sinks_.push_back(&sink);
}

void OplSynth::detach(AudioSink& sink)
{
    std::erase(sinks_, &sink);
}

}  // namespace sim
