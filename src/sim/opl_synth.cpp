/*
 * Turns timed register writes into samples for the attached sinks. A write first generates the
 * samples due before its time, so that it alters only later ones, and is then reduced to what an
 * OPL2 has. Until a sink attaches or too many writes pile up there is no core, and the writes wait
 * in unfed_ to be replayed in order.
 */
#include "sim/opl_synth.h"

#include <algorithm>
#include <new>

#include "sim/opl_core.h"

namespace sim {

namespace {

// Kept writes beyond this start the core even with nobody listening, to bound their memory.
constexpr std::size_t max_unfed_writes = 0x10000;

// Operator registers exist for offsets 00h-05h, 08h-0Dh and 10h-15h of each group.
bool is_operator_offset(int offset)
{
    // The offset is negative for a register below its group; 0Eh fails because its low three bits
    // give 6.
    return offset >= 0 && offset < opl_operator_offsets && (offset & 0x07) < 6;
}

bool is_channel_register(int reg, int group)
{
    return reg >= group && reg < group + opl_channels;
}

}  // namespace

bool is_opl2_sound_register(std::uint8_t reg)
{
    if (reg == opl_note_select || reg == opl_rhythm) return true;
    for (int group : {opl_characteristic, opl_key_scale_level, opl_attack_decay,
                      opl_sustain_release, opl_wave_select})
        if (is_operator_offset(reg - group)) return true;
    for (int group : {opl_fnum_low, opl_key_block, opl_feedback_connection})
        if (is_channel_register(reg, group)) return true;
    return false;
}

OplSynth::OplSynth() = default;

OplSynth::~OplSynth()
{
    // start_core sets calls_ before core_, so a core implies a table.
    if (core_) calls_->destroy(core_);
}

void OplSynth::start_core()
{
    calls_ = &opl_core();
    core_ = calls_->create(static_cast<std::uint32_t>(opl_sample_rate));
    if (!core_) throw std::bad_alloc();
    for (const Write& w : unfed_) calls_->write(core_, w.reg, w.value);
    unfed_.clear();
    unfed_.shrink_to_fit();
}

void OplSynth::write(picoseconds time, std::uint8_t reg, std::uint8_t value)
{
    generate_until(time);
    if (reg == opl_test) {
        const bool on = (value & opl_wave_select_enable) != 0;
        if (on == wave_select_) return;
        wave_select_ = on;
        // The enable bit changes what every wave register means, so all are fed again: a stored 2
        // reaches the core as 0 while disabled and as 2 once enabled.
        for (int offset = 0; offset < opl_operator_offsets; ++offset)
            if (is_operator_offset(offset))
                feed_wave(static_cast<std::uint8_t>(opl_wave_select + offset));
        return;
    }
    if (!is_opl2_sound_register(reg)) return;
    if (reg >= opl_wave_select) {
        // Kept whole even while waves are disabled, for a later enable to bring back.
        wave_[reg - opl_wave_select] = value;
        feed_wave(reg);
        return;
    }
    // The high nibble of feedback/connection routes an OPL3's outputs; an OPL2 has none.
    const bool routing = is_channel_register(reg, opl_feedback_connection);
    feed(reg, routing ? static_cast<std::uint8_t>(value & 0x0F) : value);
}

void OplSynth::feed_wave(std::uint8_t reg)
{
    feed(reg, wave_select_ ? static_cast<std::uint8_t>(wave_[reg - opl_wave_select] & 0x03) : 0);
}

void OplSynth::feed(std::uint8_t reg, std::uint8_t value)
{
    if (core_) return calls_->write(core_, reg, value);
    unfed_.push_back({reg, value});
    if (unfed_.size() >= max_unfed_writes) start_core();
}

void OplSynth::generate_until(picoseconds time)
{
    const std::int64_t due = samples_before(time, opl_sample_rate);
    if (sinks_.empty()) {
        // With no sinks the time is skipped, not generated; max keeps the position from moving
        // back.
        next_sample_ = std::max(next_sample_, due);
        return;
    }
    constexpr std::int64_t chunk = 1024;
    std::int16_t buffer[chunk];
    while (next_sample_ < due) {
        // 2500 samples due go out as 1024, 1024 and 452.
        const std::int64_t count = std::min(chunk, due - next_sample_);
        calls_->generate(core_, buffer, static_cast<std::size_t>(count));
        for (AudioSink* sink : sinks_) sink->take_samples(buffer, static_cast<std::size_t>(count));
        next_sample_ += count;
        samples_made_ += count;
    }
}

void OplSynth::attach(AudioSink& sink, picoseconds time)
{
    generate_until(time);
    // generate_until uses the core unchecked once sinks_ has an entry, so it must exist first.
    if (!core_) start_core();
    sinks_.push_back(&sink);
}

void OplSynth::detach(AudioSink& sink)
{
    std::erase(sinks_, &sink);
}

}  // namespace sim
