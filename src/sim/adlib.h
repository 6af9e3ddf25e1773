// An AdLib-compatible card at 388h/389h: the OPL2's register file, status and timers, and its
// sound, generated against simulated time only while someone listens.
#pragma once

#include <cstdint>
#include <vector>

#include "pc/opl_registers.h"
#include "sim/audio_sink.h"
#include "sim/clock.h"
#include "sim/opl_synth.h"
#include "sim/opl_timers.h"

namespace sim {

class AdlibCard {
public:
    explicit AdlibCard(const Clock& clock);
    ~AdlibCard();

    static bool owns_port(std::uint16_t port)
    {
        return port == opl_address_port || port == opl_data_port;
    }
    // 388h reads the status; 389h is write-only and reads as an open bus.
    std::uint8_t read_port(std::uint16_t port);
    // 388h selects a register, 389h writes it.
    void write_port(std::uint16_t port, std::uint8_t value);

    // Listeners. A sink hears from the moment it is attached; an observer is first told the
    // registers that already hold sound settings, as writes at that moment.
    void attach(AudioSink& sink);
    void detach(AudioSink& sink);
    void attach(RegisterObserver& observer);
    void detach(RegisterObserver& observer);
    // Makes the samples up to now for the attached sinks (a front end calls it once a frame).
    void flush();

    // The value last written to reg, as the program wrote it.
    std::uint8_t register_value(std::uint8_t reg) const { return registers_[reg]; }
    // Samples synthesised so far: stays 0 while nobody listens.
    std::int64_t samples_made() const { return synth_.samples_made(); }

private:
    const Clock& clock_;
    std::uint8_t selected_ = 0;
    std::uint8_t registers_[256] = {};
    OplTimers timers_;
    OplSynth synth_;
    std::vector<RegisterObserver*> observers_;
};

}  // namespace sim
