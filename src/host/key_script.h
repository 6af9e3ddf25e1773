// Key scripts: what --keys types on the simulated keyboard.
//
// Printable characters type themselves (US layout; other characters of code page 437, written
// in UTF-8, arrive as with Alt and the keypad); {Enter}, {Backspace}, {Esc}, {Tab}, {Up},
// {Down}, {Left}, {Right}, {Home}, {End}, {PgUp}, {PgDn}, {Ins}, {Del}, {F1}-{F12} are those
// keys; {#N} is the key with character code N (0-255); {Ctrl-Break} (pressed once the program
// has taken every key before it); {Pause} (holds the program until the next key, which it
// swallows); {Name*N} repeats a key N times; {wait S} holds the next key until S simulated seconds
// after the program took the key before it; {{ and }} are braces. Names are case-blind.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sim/keyboard.h"

namespace host {

struct KeyScriptError {
    std::size_t position;  // 1-based, in bytes
    std::string message;
};

struct ParsedKeys {
    sim::KeyScript keys;
    std::optional<KeyScriptError> error;
};

ParsedKeys parse_key_script(std::string_view script);
// A script file: line ends are no keys (type {Enter} for one), so a script may span lines.
ParsedKeys parse_key_script_file(std::string_view contents);

}  // namespace host
