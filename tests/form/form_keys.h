// Key scripts for the form's tests.
#pragma once

#include <string>

#include "sim/keyboard.h"

namespace form_test {

inline constexpr std::uint16_t enter = 0x1C0D;
inline constexpr std::uint16_t backspace = 0x0E08;
inline constexpr std::uint16_t up = 0x4800;

// Characters as typed keys (scan code 0 for all: the form reads only the character), with
// '\n' for Enter and '\b' for Backspace.
inline sim::KeyScript typed(const std::string& text)
{
    sim::KeyScript script;
    for (const char c : text) {
        std::uint16_t word = static_cast<std::uint8_t>(c);
        if (c == '\n') word = enter;
        if (c == '\b') word = backspace;
        script.push_back(sim::ScriptedKey{word});
    }
    return script;
}

inline sim::KeyScript operator+(sim::KeyScript a, const sim::KeyScript& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline sim::KeyScript key(std::uint16_t word)
{
    return {sim::ScriptedKey{word}};
}

}  // namespace form_test
