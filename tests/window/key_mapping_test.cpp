#include "window/key_mapping.h"

#include <gtest/gtest.h>

#include "host/utf8.h"

namespace host {
namespace {

struct KeyCase {
    const char* name;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    std::uint16_t mod;
    PcKey expected;
};

// What the BIOS gives for the keys that bring no text of their own.
TEST(WindowKeyMapping, BiosKeysAsAPcKeyboardGivesThem)
{
    const KeyCase cases[] = {
        {"Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, 0, {0x1C, 0x0D}},
        {"keypad Enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, {0x1C, 0x0D}},
        {"Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, 0, {0x0E, 0x08}},
        {"Esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, {0x01, 0x1B}},
        {"Tab", SDL_SCANCODE_TAB, SDLK_TAB, 0, {0x0F, 0x09}},
        {"Shift+Tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, {0x0F, 0x00}},
        {"Up", SDL_SCANCODE_UP, SDLK_UP, 0, {0x48, 0}},
        {"Down", SDL_SCANCODE_DOWN, SDLK_DOWN, 0, {0x50, 0}},
        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0, {0x4B, 0}},
        {"Right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, {0x4D, 0}},
        {"Home", SDL_SCANCODE_HOME, SDLK_HOME, 0, {0x47, 0}},
        {"End", SDL_SCANCODE_END, SDLK_END, 0, {0x4F, 0}},
        {"PgUp", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, {0x49, 0}},
        {"PgDn", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 0, {0x51, 0}},
        {"Ins", SDL_SCANCODE_INSERT, SDLK_INSERT, 0, {0x52, 0}},
        {"Del", SDL_SCANCODE_DELETE, SDLK_DELETE, 0, {0x53, 0}},
        {"keypad 8 without Num Lock", SDL_SCANCODE_KP_8, SDLK_KP_8, 0, {0x48, 0}},
        {"F1", SDL_SCANCODE_F1, SDLK_F1, 0, {0x3B, 0}},
        {"F10", SDL_SCANCODE_F10, SDLK_F10, 0, {0x44, 0}},
        {"F11", SDL_SCANCODE_F11, SDLK_F11, 0, {0x85, 0}},
        {"F12", SDL_SCANCODE_F12, SDLK_F12, 0, {0x86, 0}},
        {"Shift+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT, {0x54, 0}},
        {"Ctrl+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL, {0x5E, 0}},
        {"Alt+F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT, {0x68, 0}},
        {"Alt+F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LALT, {0x8C, 0}},
        {"Ctrl+A", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, {0x1E, 1}},
        {"Ctrl+Z", SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL, {0x2C, 26}},
        {"Ctrl+A on a French layout (the Q key)", SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL, {0x10, 1}},
        {"Ctrl+[", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL, {0x1A, 0x1B}},
        {"Ctrl+Enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, {0x1C, 0x0A}},
        {"Ctrl+Backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_LCTRL, {0x0E, 0x7F}},
        {"Ctrl+Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, {0x73, 0}},
        {"Ctrl+Home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL, {0x77, 0}},
        {"Alt+X", SDL_SCANCODE_X, SDLK_x, KMOD_LALT, {0x2D, 0}},
        {"Alt+1", SDL_SCANCODE_1, SDLK_1, KMOD_LALT, {0x78, 0}},
        {"Alt+=", SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LALT, {0x83, 0}},
        {"Ctrl+Pause",
         SDL_SCANCODE_PAUSE,
         SDLK_PAUSE,
         KMOD_LCTRL,
         {0, 0, sim::KeyAction::ctrl_break}},
        {"Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, 0, {0, 0, sim::KeyAction::pause}},
        {"Shift+Pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LSHIFT, {0, 0, sim::KeyAction::pause}},
        {"Ctrl+Scroll Lock",
         SDL_SCANCODE_SCROLLLOCK,
         SDLK_SCROLLLOCK,
         KMOD_RCTRL,
         {0, 0, sim::KeyAction::ctrl_break}},
    };
    for (const KeyCase& c : cases) {
        const auto key = bios_key(c.scancode, c.keycode, c.mod);
        ASSERT_TRUE(key.has_value()) << c.name;
        EXPECT_EQ(*key, c.expected) << c.name;
    }
}

TEST(WindowKeyMapping, KeysWithTextOrNothingGiveNoBiosKey)
{
    EXPECT_FALSE(bios_key(SDL_SCANCODE_A, SDLK_a, 0));
    EXPECT_FALSE(bios_key(SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT));
    EXPECT_FALSE(bios_key(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM));  // types 8
    EXPECT_FALSE(bios_key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT));
    EXPECT_FALSE(bios_key(SDL_SCANCODE_Q, SDLK_q, KMOD_MODE));  // AltGr+Q types its text
}

TEST(WindowKeyMapping, CodePage437HasTheEuropeanLettersAndSigns)
{
    EXPECT_EQ(to_code_page_437(U'a'), 0x61);
    EXPECT_EQ(to_code_page_437(U'é'), 0x82);
    EXPECT_EQ(to_code_page_437(U'ü'), 0x81);
    EXPECT_EQ(to_code_page_437(U'£'), 0x9C);
    EXPECT_EQ(to_code_page_437(U'½'), 0xAB);
    EXPECT_EQ(to_code_page_437(U'β'), 0xE1);
    EXPECT_FALSE(to_code_page_437(U'€'));
    EXPECT_FALSE(to_code_page_437(U'\x01'));
}

TEST(WindowKeyMapping, DecodesUtf8AndMarksBrokenBytes)
{
    EXPECT_EQ(decode_utf8("aé½😀"), (std::vector<char32_t>{U'a', U'é', U'½', U'😀'}));
    EXPECT_EQ(decode_utf8("\xC3"), (std::vector<char32_t>{0xFFFD}));
    EXPECT_EQ(decode_utf8("\x80x"), (std::vector<char32_t>{0xFFFD, U'x'}));
}

// A key press and the text input that follows it make one PC key.
TEST(WindowKeyMapping, TranslatorPairsTextWithTheKeyThatTypedIt)
{
    KeyTranslator keys;
    keys.key_down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
    keys.key_down(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    keys.text_input("A");
    keys.key_down(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, 0);  // ü on a German layout
    keys.text_input("ü");
    keys.key_down(SDL_SCANCODE_RETURN, SDLK_RETURN, 0);
    keys.end_of_batch();
    EXPECT_EQ(keys.take_keys(), (std::vector<PcKey>{{0x1E, 'A'}, {0x1A, 0x81}, {0x1C, 0x0D}}));
    EXPECT_TRUE(keys.take_keys().empty());
}

TEST(WindowKeyMapping, TranslatorDropsWhatThePcCannotType)
{
    KeyTranslator keys;
    // A dead key types nothing by itself; the key after it brings the composed letter.
    keys.key_down(SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 0);
    keys.end_of_batch();
    keys.key_down(SDL_SCANCODE_E, SDLK_e, 0);
    keys.text_input("é");
    keys.key_down(SDL_SCANCODE_E, SDLK_e, KMOD_MODE);
    keys.text_input("€");  // not in code page 437
    // Text that follows a Ctrl or Alt combination belongs to it.
    keys.key_down(SDL_SCANCODE_X, SDLK_x, KMOD_LALT);
    keys.text_input("x");
    keys.key_down(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL);
    keys.text_input("1");
    // Text from an input method, with no key of its own.
    keys.text_input("½b");
    EXPECT_EQ(keys.take_keys(),
              (std::vector<PcKey>{{0x12, 0x82}, {0x2D, 0}, {0, 0xAB}, {0x30, 'b'}}));
}

TEST(WindowKeyMapping, AltWithKeypadDigitsTypesThatCode)
{
    KeyTranslator keys;
    keys.key_down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
    keys.key_down(SDL_SCANCODE_KP_1, SDLK_KP_1, KMOD_LALT | KMOD_NUM);
    keys.key_down(SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_LALT | KMOD_NUM);
    keys.key_down(SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_LALT | KMOD_NUM);
    EXPECT_TRUE(keys.take_keys().empty());
    keys.key_up(SDL_SCANCODE_LALT);
    EXPECT_EQ(keys.take_keys(), (std::vector<PcKey>{{0, 130}}));  // 130 is é
    keys.key_up(SDL_SCANCODE_LALT);
    EXPECT_TRUE(keys.take_keys().empty());
}

}  // namespace
}  // namespace host
