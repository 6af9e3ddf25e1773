// An AdLib-compatible card at 388h/389h: the OPL2's register file, status and timers, and its
// sound, generated against simulated time only while someone listens.
#pragma once

#include <cstdint>

#include "sim/clock.h"
#include "sim/port_device.h"

namespace sim {

class AdlibCard : public PortDevice {
public:
    explicit AdlibCard(const Clock& clock);
    ~AdlibCard() override;

    static bool owns_port(std::uint16_t port) { return port == 0x388 || port == 0x389; }
    std::uint8_t read_port(std::uint16_t port) override;
    void write_port(std::uint16_t port, std::uint8_t value) override;

private:
    const Clock& clock_;
};

}  // namespace sim
