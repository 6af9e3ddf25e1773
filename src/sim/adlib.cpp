#include "sim/adlib.h"

namespace sim {

AdlibCard::AdlibCard(const Clock& clock) : clock_(clock) {}
AdlibCard::~AdlibCard() = default;

std::uint8_t AdlibCard::read_port(std::uint16_t port)
{
    if (port == opl_status_port) return timers_.status(clock_.now);
    return 0xFF;
}

void AdlibCard::write_port(std::uint16_t port, std::uint8_t value)
{
    if (port == opl_address_port) {
        selected_ = value;
        return;
    }
    if (port != opl_data_port) return;
    const picoseconds now = clock_.now;
    registers_[selected_] = value;
    if (selected_ >= opl_timer_1 && selected_ <= opl_timer_control)
        timers_.write(now, selected_, value);
    for (RegisterObserver* observer : observers_) observer->register_written(now, selected_, value);
    synth_.write(now, selected_, value);
}

void AdlibCard::attach(AudioSink& sink)
{
    synth_.attach(sink, clock_.now);
}
void AdlibCard::detach(AudioSink& sink)
{
    flush();
    synth_.detach(sink);
}

void AdlibCard::attach(RegisterObserver& observer)
{
    observers_.push_back(&observer);
    // Key-on bits last, so that a recording begun mid-note starts the note with its settings.
    auto tell = [&](int first, int last) {
        for (int reg = first; reg <= last; ++reg) {
            const auto r = static_cast<std::uint8_t>(reg);
            if (registers_[r] != 0 && (r == opl_test || is_opl2_sound_register(r)))
                observer.register_written(clock_.now, r, registers_[r]);
        }
    };
    tell(opl_test, opl_key_block - 1);
    tell(opl_rhythm, opl_wave_select + opl_operator_offsets - 1);
    tell(opl_key_block, opl_key_block + opl_channels - 1);
}

void AdlibCard::detach(RegisterObserver& observer)
{
    std::erase(observers_, &observer);
}

void AdlibCard::flush()
{
    synth_.generate_until(clock_.now);
}

}  // namespace sim
