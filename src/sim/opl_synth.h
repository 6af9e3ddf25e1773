// The OPL2's sound: an OPL3 emulator core driven as an OPL2, sampled against simulated time and
// only while someone listens. The core is started when the first listener comes (or when the
// writes kept for it grow long), from the writes so far: a run that nobody hears never loads it.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/opl_registers.h"
#include "sim/audio_sink.h"
#include "sim/clock.h"

namespace sim {

struct OplCoreCalls;

class OplSynth {
public:
    OplSynth();
    ~OplSynth();
    OplSynth(const OplSynth&) = delete;
    OplSynth& operator=(const OplSynth&) = delete;

    // A register write at time: every sample before time is made first (when listened to).
    void write(picoseconds time, std::uint8_t reg, std::uint8_t value);
    // Makes every sample before time and hands it to the sinks; nothing without sinks.
    void generate_until(picoseconds time);

    // A sink hears the samples from time on.
    void attach(AudioSink& sink, picoseconds time);
    void detach(AudioSink& sink);
    std::int64_t samples_made() const { return samples_made_; }

private:
    void feed(std::uint8_t reg, std::uint8_t value);
    void feed_wave(std::uint8_t reg);
    void start_core();

    struct Write {
        std::uint8_t reg;
        std::uint8_t value;
    };
    // Until the core starts, its writes wait here. It has made no sample yet, so replaying them
    // leaves it exactly as feeding them one by one would have.
    std::vector<Write> unfed_;
    const OplCoreCalls* calls_ = nullptr;
    void* core_ = nullptr;
    std::vector<AudioSink*> sinks_;
    std::int64_t next_sample_ = 0;  // index of the next sample to make
    std::int64_t samples_made_ = 0;
    bool wave_select_ = false;                      // the test register's wave select enable
    std::uint8_t wave_[opl_operator_offsets] = {};  // the wave select group as written
};

// Whether reg is a register of the OPL2 that shapes its sound (timers and test bits are not).
bool is_opl2_sound_register(std::uint8_t reg);

}  // namespace sim
