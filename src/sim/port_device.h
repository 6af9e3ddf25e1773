// A device on the I/O bus.
#pragma once

#include <cstdint>

namespace sim {

class PortDevice {
public:
    virtual ~PortDevice() = default;
    virtual std::uint8_t read_port(std::uint16_t port) = 0;
    virtual void write_port(std::uint16_t port, std::uint8_t value) = 0;
};

}  // namespace sim
