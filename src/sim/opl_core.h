// The OPL3 emulator core that makes the card's samples, reached through a table of plain
// functions: the programs load it as a module only when someone listens, so that a run without
// sound maps no sound library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace sim {

extern "C" {
struct OplCoreCalls {
    void* (*create)(std::uint32_t sample_rate);  // a reset chip, or null without memory
    void (*destroy)(void* core);
    void (*write)(void* core, std::uint16_t reg, std::uint8_t value);
    // The next count samples of the left output: in OPL2 mode both sides carry every channel.
    void (*generate)(void* core, std::int16_t* mono, std::size_t count);
};
}

// The core compiled into this binary (the module itself, and the browser edition).
const OplCoreCalls& linked_opl_core();

// The core's table, loaded on the first call; on failure says why and ends the process as the
// dynamic loader would for a missing library.
const OplCoreCalls& opl_core();

// What the module exports, and the type of its one entry.
inline constexpr const char opl_core_module_name[] = "zuzad_opl.so";
inline constexpr const char opl_core_entry_name[] = "zuzad_opl_core";
using OplCoreEntry = const OplCoreCalls* (*)();

}  // namespace sim
