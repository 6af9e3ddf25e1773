#include "window/key_mapping.h"

#include <array>

#include "host/cp437.h"
#include "host/us_keyboard.h"
#include "host/utf8.h"

namespace host {
namespace {

constexpr std::uint16_t ctrl_mod = KMOD_CTRL;
constexpr std::uint16_t shift_mod = KMOD_SHIFT;

// Set-1 scan codes of a US keyboard, from SDL_SCANCODE_A (4) to SDL_SCANCODE_NONUSBACKSLASH.
constexpr std::array<std::uint8_t, 101> scan_codes = {
    0, 0, 0, 0,  // 0-3
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25,
    0x26,  // A-L
    0x32, 0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,
    0x2D,                                                        // M-X
    0x15, 0x2C,                                                  // Y Z
    0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B,  // 1-0
    0x1C, 0x01, 0x0E, 0x0F, 0x39,                                // Enter Esc BS Tab Space
    0x0C, 0x0D, 0x1A, 0x1B, 0x2B, 0x2B, 0x27, 0x28, 0x29, 0x33, 0x34,
    0x35,  // - = [ ] \ # ; ' ` , . /
    0x3A,  // Caps Lock
    0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x57,
    0x58,                                                              // F1-F12
    0x37, 0x46, 0,                                                     // PrtSc ScrLk Pause
    0x52, 0x47, 0x49, 0x53, 0x4F, 0x51, 0x4D, 0x4B, 0x50, 0x48,        // Ins Home PgUp Del End PgDn
                                                                       // arrows
    0x45, 0x35, 0x37, 0x4A, 0x4E, 0x1C,                                // Num / * - + Enter
    0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49, 0x52, 0x53,  // keypad 1-9 0 .
    0x56,                                                              // the 102nd key
};

// Characters that stand for a code page 437 glyph without being its own code point.
struct Alias {
    char32_t character;
    std::uint8_t code;
};
constexpr std::array<Alias, 4> code_page_437_aliases = {{
    {0x03B2, 0xE1},  // beta, drawn as the sharp s
    {0x03BC, 0xE6},  // mu
    {0x2126, 0xEA},  // the ohm sign
    {0x2205, 0xED},  // the empty set, drawn as phi
}};

bool is_keypad_digit(SDL_Scancode scancode)
{
    return scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0;
}

int keypad_digit(SDL_Scancode scancode)
{
    return scancode == SDL_SCANCODE_KP_0 ? 0 : scancode - SDL_SCANCODE_KP_1 + 1;
}

// AltGr types text on the layouts that have it: SDL reports it as its own modifier, or (on
// some systems) as left Ctrl with right Alt.
bool is_alt_gr(std::uint16_t mod)
{
    return (mod & KMOD_MODE) != 0 || ((mod & KMOD_LCTRL) != 0 && (mod & KMOD_RALT) != 0);
}

// Modifier columns of the BIOS's tables.
enum Column { plain = 0, shift = 1, ctrl = 2, alt = 3 };

Column column_of(std::uint16_t mod)
{
    if (is_alt_gr(mod)) return (mod & shift_mod) ? shift : plain;
    if (mod & KMOD_ALT) return alt;
    if (mod & ctrl_mod) return ctrl;
    if (mod & shift_mod) return shift;
    return plain;
}

PcKey extended(std::uint8_t scan_code)
{
    return PcKey{scan_code, 0};
}

std::optional<PcKey> function_key(SDL_Scancode scancode, Column column)
{
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) {
        constexpr std::array<std::uint8_t, 4> first = {0x3B, 0x54, 0x5E, 0x68};
        return extended(static_cast<std::uint8_t>(first[column] + (scancode - SDL_SCANCODE_F1)));
    }
    if (scancode == SDL_SCANCODE_F11 || scancode == SDL_SCANCODE_F12) {
        constexpr std::array<std::uint8_t, 4> f11 = {0x85, 0x87, 0x89, 0x8B};
        return extended(static_cast<std::uint8_t>(f11[column] + (scancode - SDL_SCANCODE_F11)));
    }
    return std::nullopt;
}

// The six keys above the arrows, the arrows, and the keypad's keys without Num Lock.
std::optional<SDL_Scancode> navigation_key(SDL_Scancode scancode, std::uint16_t mod)
{
    if (scancode >= SDL_SCANCODE_INSERT && scancode <= SDL_SCANCODE_UP) return scancode;
    if ((mod & KMOD_NUM) != 0) return std::nullopt;
    switch (scancode) {
        case SDL_SCANCODE_KP_7:
            return SDL_SCANCODE_HOME;
        case SDL_SCANCODE_KP_8:
            return SDL_SCANCODE_UP;
        case SDL_SCANCODE_KP_9:
            return SDL_SCANCODE_PAGEUP;
        case SDL_SCANCODE_KP_4:
            return SDL_SCANCODE_LEFT;
        case SDL_SCANCODE_KP_6:
            return SDL_SCANCODE_RIGHT;
        case SDL_SCANCODE_KP_1:
            return SDL_SCANCODE_END;
        case SDL_SCANCODE_KP_2:
            return SDL_SCANCODE_DOWN;
        case SDL_SCANCODE_KP_3:
            return SDL_SCANCODE_PAGEDOWN;
        case SDL_SCANCODE_KP_0:
            return SDL_SCANCODE_INSERT;
        case SDL_SCANCODE_KP_PERIOD:
            return SDL_SCANCODE_DELETE;
        default:
            return std::nullopt;
    }
}

PcKey navigation(SDL_Scancode key, std::uint8_t scan_code, Column column)
{
    if (column == ctrl || column == alt) {
        // Ins Home PgUp Del End PgDn Right Left Down Up, with Ctrl and with Alt.
        constexpr std::array<std::uint8_t, 10> with_ctrl = {0x92, 0x77, 0x84, 0x93, 0x75,
                                                            0x76, 0x74, 0x73, 0x91, 0x8D};
        constexpr std::array<std::uint8_t, 10> with_alt = {0xA2, 0x97, 0x99, 0xA3, 0x9F,
                                                           0xA1, 0x9D, 0x9B, 0xA0, 0x98};
        const auto& table = column == ctrl ? with_ctrl : with_alt;
        return extended(table[key - SDL_SCANCODE_INSERT]);
    }
    return extended(scan_code);
}

std::optional<PcKey> control_key(SDL_Scancode scancode, Column column)
{
    switch (scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if (column == alt) return extended(0xA6);
            return PcKey{0x1C, static_cast<std::uint8_t>(column == ctrl ? 0x0A : 0x0D)};
        case SDL_SCANCODE_BACKSPACE:
            if (column == alt) return extended(0x0E);
            return PcKey{0x0E, static_cast<std::uint8_t>(column == ctrl ? 0x7F : 0x08)};
        case SDL_SCANCODE_ESCAPE:
            return PcKey{0x01, static_cast<std::uint8_t>(column == alt ? 0 : 0x1B)};
        case SDL_SCANCODE_TAB: {
            constexpr std::array<std::uint8_t, 4> scan = {0x0F, 0x0F, 0x94, 0xA5};
            return PcKey{scan[column], static_cast<std::uint8_t>(column == plain ? 9 : 0)};
        }
        default:
            return std::nullopt;
    }
}

// Ctrl with a key that is no letter: the few that the BIOS gives a code.
std::optional<PcKey> ctrl_symbol(std::uint8_t scan_code)
{
    switch (scan_code) {
        case 0x03:
            return PcKey{0x03, 0x00};  // Ctrl+2: NUL
        case 0x07:
            return PcKey{0x07, 0x1E};  // Ctrl+6
        case 0x0C:
            return PcKey{0x0C, 0x1F};  // Ctrl+-
        case 0x1A:
            return PcKey{0x1A, 0x1B};  // Ctrl+[
        case 0x1B:
            return PcKey{0x1B, 0x1D};  // Ctrl+]
        case 0x2B:
            return PcKey{0x2B, 0x1C};  // Ctrl+Backslash
        case 0x39:
            return PcKey{0x39, 0x20};  // Ctrl+Space
        default:
            return std::nullopt;
    }
}

std::optional<PcKey> alt_symbol(SDL_Scancode scancode, std::uint8_t scan_code)
{
    if (scan_code >= 0x02 && scan_code <= 0x0D) {  // Alt with 1 to 0, - and =
        return extended(static_cast<std::uint8_t>(0x78 + scan_code - 0x02));
    }
    if (scancode == SDL_SCANCODE_SPACE) return PcKey{0x39, 0x20};
    if (scancode == SDL_SCANCODE_KP_DIVIDE) return extended(0xA4);
    if (scancode == SDL_SCANCODE_KP_ENTER) return extended(0xA6);
    if (scan_code == 0) return std::nullopt;
    return extended(scan_code);
}

std::optional<PcKey> letter_with_ctrl(SDL_Scancode scancode, SDL_Keycode keycode)
{
    // The letter comes from the host's layout (Ctrl+A is 1 wherever A is), the scan code
    // from the key's position.
    int letter = -1;
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        letter = keycode - SDLK_a;
    } else if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        letter = scancode - SDL_SCANCODE_A;
    }
    if (letter < 0) return std::nullopt;
    return PcKey{us_scan_code(scancode), static_cast<std::uint8_t>(letter + 1)};
}

}  // namespace

std::uint8_t us_scan_code(SDL_Scancode scancode)
{
    const auto index = static_cast<std::size_t>(scancode);
    return index < scan_codes.size() ? scan_codes[index] : 0;
}

bool is_modifier(SDL_Scancode scancode)
{
    return (scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI) ||
           scancode == SDL_SCANCODE_CAPSLOCK || scancode == SDL_SCANCODE_NUMLOCKCLEAR ||
           scancode == SDL_SCANCODE_SCROLLLOCK || scancode == SDL_SCANCODE_MODE;
}

std::optional<std::uint8_t> to_code_page_437(char32_t character)
{
    if (character < 0x20 || character == 0x7F) return std::nullopt;  // no glyphs typed as codes
    if (auto code = unicode_to_cp437(character)) return code;
    for (const Alias& alias : code_page_437_aliases) {
        if (alias.character == character) return alias.code;
    }
    return std::nullopt;
}

std::optional<PcKey> bios_key(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t mod)
{
    const Column column = column_of(mod);
    if ((scancode == SDL_SCANCODE_PAUSE || scancode == SDL_SCANCODE_SCROLLLOCK) && column == ctrl) {
        return PcKey{0, 0, sim::KeyAction::ctrl_break};
    }
    if (scancode == SDL_SCANCODE_PAUSE) return PcKey{0, 0, sim::KeyAction::pause};
    if (is_modifier(scancode)) return std::nullopt;
    if (auto key = function_key(scancode, column)) return key;
    if (auto key = navigation_key(scancode, mod)) {
        return navigation(*key, us_scan_code(*key), column);
    }
    const std::uint8_t scan_code = us_scan_code(scancode);
    if (auto key = control_key(scancode, column)) return key;
    if (column == ctrl) {
        if (auto key = letter_with_ctrl(scancode, keycode)) return key;
        return ctrl_symbol(scan_code);
    }
    if (column == alt) return alt_symbol(scancode, scan_code);
    return std::nullopt;
}

void KeyTranslator::key_down(SDL_Scancode scancode, SDL_Keycode keycode, std::uint16_t mod)
{
    if (is_modifier(scancode) && scancode != SDL_SCANCODE_SCROLLLOCK) return;
    const bool alt_held = (mod & KMOD_ALT) != 0 && !is_alt_gr(mod);
    if (alt_held && is_keypad_digit(scancode)) {
        // Alt with digits on the keypad types the character of that code when Alt comes up.
        alt_code_ = ((alt_code_ < 0 ? 0 : alt_code_) * 10 + keypad_digit(scancode)) % 256;
        text_ = Text::swallow;
        return;
    }
    if (auto key = bios_key(scancode, keycode, mod)) {
        keys_.push_back(*key);
        text_ = Text::swallow;
        return;
    }
    if (column_of(mod) == ctrl || column_of(mod) == alt || is_modifier(scancode)) {
        text_ = Text::swallow;  // a combination the BIOS gives no code
        return;
    }
    text_ = Text::pending;
    pending_scan_code_ = us_scan_code(scancode);
}

void KeyTranslator::key_up(SDL_Scancode scancode)
{
    if (scancode == SDL_SCANCODE_LALT || scancode == SDL_SCANCODE_RALT) type_alt_code();
}

void KeyTranslator::type_alt_code()
{
    if (alt_code_ < 0) return;
    keys_.push_back(PcKey{0, static_cast<std::uint8_t>(alt_code_)});
    alt_code_ = -1;
}

void KeyTranslator::text_input(std::string_view utf8)
{
    if (text_ == Text::swallow) {
        text_ = Text::none;
        return;
    }
    const bool from_key = text_ == Text::pending;
    for (const char32_t character : decode_utf8(utf8)) {
        const auto code = to_code_page_437(character);
        if (!code) continue;  // the PC has no such character
        const std::uint8_t scan_code = from_key ? pending_scan_code_ : us_scan_code_of(character);
        keys_.push_back(PcKey{scan_code, *code});
    }
    text_ = Text::none;
}

void KeyTranslator::end_of_batch()
{
    text_ = Text::none;
}

std::vector<PcKey> KeyTranslator::take_keys()
{
    std::vector<PcKey> keys;
    keys.swap(keys_);
    return keys;
}

}  // namespace host
