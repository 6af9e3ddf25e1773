// Key scripts: what --keys types on the simulated keyboard.
//
// Printable characters type themselves (US layout; other characters of code page 437, written
// in UTF-8, arrive as with Alt and the keypad); {Enter}, {Backspace}, {Esc}, {Tab}, {Up},
// {Down}, {Left}, {Right}, {Home}, {End}, {PgUp}, {PgDn}, {Ins}, {Del}, {F1}-{F12} are those
// keys; {#N} is the key with character code N (0-255); {Ctrl-Break} (pressed once the program
// has taken every key before it); {Pause} (holds the program until the next key, which it
// swallows); {Name*N} repeats a key N times; {wait S} holds the next key until S simulated seconds
// after the program took the key before it; {{ and }} are braces. Names are case-blind.
// A run's scripts hold at most most_script_keys keys, and waits within the simulated clock's range.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sim/keyboard.h"

namespace host {

// Bounds that keep a run's scripts in memory: keys in all of them together, bytes of one.
inline constexpr std::size_t most_script_keys = 1'000'000;
inline constexpr std::size_t most_script_bytes = 4u << 20;

struct KeyScriptError {
    std::size_t position;  // 1-based, in bytes
    std::size_t line;      // 1-based
    std::size_t column;    // 1-based, in characters
    std::string message;
};

struct ParsedKeys {
    sim::KeyScript keys;
    std::optional<KeyScriptError> error;
    sim::picoseconds pending_wait = 0;  // a {wait S} at the end, for the next script's first key
    sim::picoseconds total_wait = 0;    // all waits so far, within the clock's range
};

ParsedKeys parse_key_script(std::string_view script);
// A script file: line ends are no keys (type {Enter} for one), so a script may span lines.
ParsedKeys parse_key_script_file(std::string_view contents);
// Adds a script to the keys of those before it (unless they had an error): the bounds and the
// clock's range hold for them together, and a wait at the end of one holds the next one's
// first key.
void append_key_script(ParsedKeys& keys, std::string_view script, bool is_file);

}  // namespace host
