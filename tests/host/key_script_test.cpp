#include "host/key_script.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint16_t> words(const host::ParsedKeys& parsed)
{
    std::vector<std::uint16_t> out;
    for (const sim::ScriptedKey& key : parsed.keys)
        out.push_back(key.action == sim::KeyAction::ctrl_break ? 0xFFFF
                      : key.action == sim::KeyAction::pause    ? 0xFFFE
                                                               : key.word);
    return out;
}

TEST(KeyScript, GoodScriptsTypeTheirKeys)
{
    struct Case {
        const char* script;
        std::vector<std::uint16_t> keys;  // FFFFh stands for Ctrl-Break, FFFEh for Pause
    };
    const Case cases[] = {
        {"aA1!", {0x1E61, 0x1E41, 0x0231, 0x0221}},
        {" ~`{{}}", {0x3920, 0x297E, 0x2960, 0x1A7B, 0x1B7D}},
        {"{Enter}{Backspace}{Esc}{Tab}", {0x1C0D, 0x0E08, 0x011B, 0x0F09}},
        {"{Up}{Down}{Left}{Right}", {0x4800, 0x5000, 0x4B00, 0x4D00}},
        {"{Home}{End}{PgUp}{PgDn}{Ins}{Del}", {0x4700, 0x4F00, 0x4900, 0x5100, 0x5200, 0x5300}},
        {"{F1}{F10}{F11}{F12}", {0x3B00, 0x4400, 0x8500, 0x8600}},
        {"{enter}{ENTER}", {0x1C0D, 0x1C0D}},
        {"{Enter*3}", {0x1C0D, 0x1C0D, 0x1C0D}},
        {"{#65}{#0}{#27}{#1}{#200}", {0x1E41, 0x0300, 0x011B, 0x1E01, 0x00C8}},
        {"{#13*2}", {0x1C0D, 0x1C0D}},
        {"{Ctrl-Break}x", {0xFFFF, 0x2D78}},
        {"{pause}x", {0xFFFE, 0x2D78}},
        {"\xC3\xA4\xE2\x96\x88", {0x0084, 0x00DB}},  // ä and a full block, by Alt and the keypad
        {"", {}},
    };
    for (const Case& c : cases) {
        const host::ParsedKeys parsed = host::parse_key_script(c.script);
        EXPECT_FALSE(parsed.error) << c.script << ": " << parsed.error->message;
        EXPECT_EQ(words(parsed), c.keys) << c.script;
    }
}

TEST(KeyScript, WaitsHoldTheKeyAfterThem)
{
    const host::ParsedKeys parsed = host::parse_key_script("{Enter*2}{wait 3}x{wait 0.5}{wait 1}y");
    ASSERT_FALSE(parsed.error);
    ASSERT_EQ(parsed.keys.size(), 4u);
    EXPECT_EQ(parsed.keys[1].wait, 0);
    EXPECT_EQ(parsed.keys[2].wait, 3 * sim::ps_per_second);
    EXPECT_EQ(parsed.keys[3].wait, sim::ps_per_second * 3 / 2);
}

TEST(KeyScript, BadScriptsAreRefusedWithThePositionOfTheFault)
{
    struct Case {
        const char* script;
        std::size_t position;
    };
    const Case cases[] = {
        {"ab{Foo}", 3},
        {"{Enter", 1},
        {"ab}c", 3},
        {"{#256}", 1},
        {"{#x}", 1},
        {"{#}", 1},
        {"{Enter*0}", 1},
        {"x{Enter*}", 2},
        {"{wait}", 1},
        {"{wait -1}", 1},
        {"{wait x}", 1},
        {"a\tb", 2},
        {"{Enter*2x}", 1},
        {"\xE2\x82", 1},
        {"ok\xF0\x9F\x98\x80", 3},  // no emoji in code page 437
    };
    for (const Case& c : cases) {
        const host::ParsedKeys parsed = host::parse_key_script(c.script);
        ASSERT_TRUE(parsed.error) << c.script;
        EXPECT_EQ(parsed.error->position, c.position) << c.script << ": " << parsed.error->message;
    }
}

TEST(KeyScript, FaultsAreToldInWords)
{
    struct Case {
        std::string script;
        std::string message;
    };
    const std::string ten_long_waits = [] {
        std::string script;
        for (int i = 0; i < 10; ++i) script += "{wait 1000000}x";
        return script;
    }();
    std::string eleven_hundred_thousands;
    for (int i = 0; i < 11; ++i) eleven_hundred_thousands += "{#65*100000}";
    const Case cases[] = {
        {"{Entr}", "no key is called {Entr}: did you mean {Enter}?"},
        {"{bakspace}", "no key is called {bakspace}: did you mean {Backspace}?"},
        {"{ctrl-brake}", "no key is called {ctrl-brake}: did you mean {Ctrl-Break}?"},
        {"{Foo}", "no key is called {Foo}"},
        {"{wait}", "{wait} needs a number of seconds, as {wait 3}"},
        {"{WAIT  }", "{wait} needs a number of seconds, as {wait 3}"},
        {"{wait x}", "{wait S} takes a number of seconds, such as 3 or 0.5"},
        {"{wait 1000001}", "{wait S} is at most 1000000 seconds"},
        {"{wait 1e400}", "{wait S} is at most 1000000 seconds"},
        {"{wait 1e-400}", "{wait S} takes a number of seconds, such as 3 or 0.5"},
        {ten_long_waits,
         "the waits add up to more than the simulated clock's range (at most 9223372 s)"},
        {eleven_hundred_thousands, "the key scripts hold more than 1000000 keys"},
        {std::string(host::most_script_bytes + 1, 'a'), "a key script may hold at most 4 MiB"},
    };
    for (const Case& c : cases) {
        const host::ParsedKeys parsed = host::parse_key_script(c.script);
        ASSERT_TRUE(parsed.error) << c.script.substr(0, 40);
        EXPECT_EQ(parsed.error->message, c.message) << c.script.substr(0, 40);
        EXPECT_LE(parsed.keys.size(), host::most_script_keys);
    }
}

// Malformed UTF-8 is refused as such, never read as some other character: the overlong forms
// would otherwise type A and a space.
TEST(KeyScript, MalformedUtf8IsRefusedAtItsFirstByte)
{
    const char* const malformed[] = {
        "\xC1\x81",              // A in two bytes
        "\xC0\xA0",              // a space in two bytes
        "\xE0\x80\xA0",          // a space in three bytes
        "\xE0\x9F\xBF",          // U+07FF in three bytes
        "\xF0\x80\x80\xA0",      // a space in four bytes
        "\xF0\x8F\xBF\xBF",      // U+FFFF in four bytes
        "\xED\xA0\x80",          // a surrogate, U+D800
        "\xED\xBF\xBF",          // U+DFFF
        "\xF4\x90\x80\x80",      // U+110000, past the last code
        "\xF8\x88\x80\x80\x80",  // a five-byte form
        "\x80",                  // a lone continuation byte
        "\xE2\x82",              // cut short
        "\xC3(",                 // no continuation byte
    };
    for (const char* bytes : malformed) {
        const host::ParsedKeys parsed = host::parse_key_script(std::string("x") + bytes + "y");
        ASSERT_TRUE(parsed.error) << bytes;
        EXPECT_EQ(parsed.error->position, 2u) << bytes;
        EXPECT_EQ(parsed.error->message, "invalid UTF-8") << bytes;
    }
    // The shortest forms at the same edges are well-formed: typed, or a character the PC lacks.
    EXPECT_EQ(words(host::parse_key_script("\xC2\xA0")), std::vector<std::uint16_t>{0x00FF});
    for (const char* edge : {"\xE0\xA0\x80", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF"}) {
        const host::ParsedKeys parsed = host::parse_key_script(edge);
        ASSERT_TRUE(parsed.error) << edge;
        EXPECT_EQ(parsed.error->message, "a character that code page 437 does not have") << edge;
    }
}

TEST(KeyScript, AFileMaySpanLinesAndFaultsHaveLineAndColumnInCharacters)
{
    const host::ParsedKeys good = host::parse_key_script_file("ab\n{Enter}\r\n");
    ASSERT_FALSE(good.error);
    EXPECT_EQ(good.keys.size(), 3u);
    struct Case {
        const char* contents;
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {
        {"ab\n{Nope}\n", 2, 1},
        {"ab\r\n\xC3\xA4\xC3\xA4{Nope}", 2, 3},  // two characters of two bytes each before it
        {"{Ent\ner}x\n\n  }", 4, 3},             // a key name may span lines
        {"abc\n{Enter", 2, 1},
    };
    for (const Case& c : cases) {
        const host::ParsedKeys bad = host::parse_key_script_file(c.contents);
        ASSERT_TRUE(bad.error) << c.contents;
        EXPECT_EQ(bad.error->line, c.line) << c.contents;
        EXPECT_EQ(bad.error->column, c.column) << c.contents;
    }
}

TEST(KeyScript, ScriptsAddUpInOrderWithTheirBoundsTogether)
{
    host::ParsedKeys keys;
    host::append_key_script(keys, "a{wait 2}", false);
    host::append_key_script(keys, "b\n{Enter}", true);
    ASSERT_FALSE(keys.error);
    EXPECT_EQ(words(keys), (std::vector<std::uint16_t>{0x1E61, 0x3062, 0x1C0D}));
    EXPECT_EQ(keys.keys[1].wait, 2 * sim::ps_per_second) << "a wait at the end holds the next";

    host::ParsedKeys many;
    host::append_key_script(many, "{#65*100000}{#65*100000}{#65*100000}{#65*100000}", false);
    for (int i = 0; i < 6; ++i) host::append_key_script(many, "{#65*100000}", false);
    ASSERT_FALSE(many.error);
    host::append_key_script(many, "x", false);
    ASSERT_TRUE(many.error);
    EXPECT_EQ(many.error->message, "the key scripts hold more than 1000000 keys");
}

}  // namespace
