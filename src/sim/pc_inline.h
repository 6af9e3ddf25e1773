// The PC interface's hot calls on the simulated PC, bound at compile time: port and far memory
// access compile into the program's loops instead of a call each. Included by pc/pc.h on the
// simulated PC only; the other calls are in pc_binding.cpp.
#pragma once

#include "sim/machine.h"
#include "sim/memory.h"

// Forced: the compiler otherwise keeps some of them out of line, in the loops that matter most.
[[gnu::always_inline]] inline std::uint8_t port_in8(std::uint16_t port)
{
    return sim::Machine::current().port_in(port);
}
[[gnu::always_inline]] inline void port_out8(std::uint16_t port, std::uint8_t value)
{
    sim::Machine::current().port_out(port, value);
}
[[gnu::always_inline]] inline void port_out16(std::uint16_t port, std::uint16_t value)
{
    sim::Machine::current().port_out16(port, value);
}
[[gnu::always_inline]] inline std::uint8_t port_wait8(std::uint16_t port, std::uint8_t mask,
                                                      std::uint8_t value)
{
    return sim::Machine::current().wait_port(port, mask, value);
}

// Every call but a port read marks the end of a run of repeated reads.
[[gnu::always_inline]] inline std::uint8_t far_peek8(std::uint16_t segment, std::uint16_t offset)
{
    sim::Machine& machine = sim::Machine::current();
    machine.note_interface_call();
    return machine.memory().read8(sim::Memory::linear({segment, offset}));
}
[[gnu::always_inline]] inline void far_poke8(std::uint16_t segment, std::uint16_t offset,
                                             std::uint8_t value)
{
    sim::Machine::current().poke8(sim::Memory::linear({segment, offset}), value);
}
