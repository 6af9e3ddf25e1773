// From the host's keyboard to a PC's: SDL key events and text input become what the BIOS of a
// PC with a US keyboard puts in its buffer, a scan code and a character per key.
#pragma once

#include <SDL2/SDL_keycode.h>
#include <SDL2/SDL_scancode.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/keyboard.h"

namespace host {

struct PcKey {
    std::uint8_t scan_code = 0;
    std::uint8_t character = 0;                     // 0 for an extended key
    sim::KeyAction action = sim::KeyAction::entry;  // Ctrl+Break and Pause make no entry

    friend bool operator==(const PcKey&, const PcKey&) = default;
};

// The set-1 scan code of the key at this position on a US keyboard (0: none).
std::uint8_t us_scan_code(SDL_Scancode scancode);
// Shifts, Ctrl, Alt, the logo keys and the locks: keys that change others, typing nothing alone.
bool is_modifier(SDL_Scancode scancode);
// Code page 437's code for a Unicode character, if it has one.
std::optional<std::uint8_t> to_code_page_437(char32_t character);

// What a key press gives when no text comes with it: extended keys, Ctrl and Alt combinations,
// Enter, Backspace, Esc and Tab. Empty for keys whose character comes from the text input and
// for keys that give nothing (shifts, locks).
std::optional<PcKey> bios_key(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t mod);

// Pairs key presses with the text input that follows them in the same batch of events: the
// character comes from the host's layout, the scan code from the key's position.
class KeyTranslator {
public:
    void key_down(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t mod);
    void key_up(SDL_Scancode scancode);
    void text_input(std::string_view utf8);
    // The end of a batch of events: a press whose text never came typed nothing (a dead key).
    void end_of_batch();

    // The PC keys made so far, oldest first; taking them empties the list.
    std::vector<PcKey> take_keys();

private:
    enum class Text { none, pending, swallow };

    void type_alt_code();

    std::vector<PcKey> keys_;
    Text text_ = Text::none;
    std::uint8_t pending_scan_code_ = 0;
    int alt_code_ = -1;  // the Alt+keypad code typed so far, -1 while none is
};

}  // namespace host
