#include "form/field_editor.h"

#include <gtest/gtest.h>

#include <string>

#include "common/random.h"
#include "display/glyphs.h"
#include "display/planar_mode.h"
#include "form_keys.h"
#include "sim/keyboard.h"
#include "sim/machine.h"
#include "sim/memory.h"
#include "sim/vga.h"

namespace {

using namespace form_test;

std::string as_text(const counted_string& s)
{
    return std::string(reinterpret_cast<const char*>(s.text), s.length);
}

class FieldEditor : public ::testing::Test {
protected:
    sim::Machine m;
    counted_string answer{};

    static constexpr std::int16_t x = 63;
    static constexpr std::int16_t y = 27;

    void SetUp() override
    {
        set_planar_mode();
        set_line_offset(80);
        fetch_rom_font();
    }

    void type(const sim::KeyScript& keys, std::uint8_t longest)
    {
        m.keyboard().set_script(keys);
        edit_field(0, x, y, answer, longest);
    }

    std::uint8_t pixel(int px, int py)
    {
        return m.vga().plane_byte(px % 4, static_cast<std::uint16_t>(160 * py + px / 4));
    }

    // Cell p as it should show character c in the typed colours 222 to 224.
    bool cell_shows(int p, std::uint8_t c)
    {
        const far_ptr font = font_pointer;
        for (int r = 0; r < 16; ++r) {
            const std::uint8_t bits =
                m.memory().read8(sim::Memory::linear(font) + 16u * c + static_cast<unsigned>(r));
            for (int j = 0; j < 8; ++j) {
                const std::uint8_t v = pixel(x + 8 * p - j, y + r);
                const bool set = (bits >> j) & 1;
                if (set ? (v < 222 || v > 224) : v != 0) return false;
            }
        }
        return true;
    }

    bool cell_blank(int p) { return cell_shows(p, ' '); }
};

struct edit_case {
    const char* name;
    sim::KeyScript keys;
    std::uint8_t longest;
    std::string answer;
};

TEST_F(FieldEditor, KeysBuildTheAnswer)
{
    const edit_case cases[] = {
        {"enter alone", typed("\n"), 31, ""},
        {"backspace first", typed("\b\b\n"), 31, ""},
        {"all removed", typed("ab\b\b\b\n"), 31, ""},
        {"limit drops keys", typed("abcd\n"), 3, "abc"},
        {"backspace at the limit", typed("abcd\bd\n"), 3, "abd"},
        {"control codes stored", typed("\x1b\t\x03\x01z\n"), 31, "\x1b\t\x03\x01z"},
        {"codes from 128 up", typed("\x80\xc8\xff\n"), 31, "\x80\xc8\xff"},
        {"extended key", key(up) + typed("\n"), 31, std::string("\0H", 2)},
        {"extended key with room for one", typed("a") + key(up) + typed("\n"), 2,
         std::string("a\0", 2)},
        {"longest 254 fills to 254", typed(std::string(256, 'q') + "\n"), 254,
         std::string(254, 'q')},
        {"longest 255 wraps the 8-bit limit to 0", typed("qq\n"), 255, ""},
    };
    for (const edit_case& c : cases) {
        answer = make_counted_string("old junk");
        type(c.keys, c.longest);
        EXPECT_EQ(as_text(answer), c.answer) << c.name;
    }
}

TEST_F(FieldEditor, TypedCharactersShowInTheirCellsAndTheCursorIsGone)
{
    type(typed("abc\bd\n"), 3);
    EXPECT_TRUE(cell_shows(1, 'a'));
    EXPECT_TRUE(cell_shows(2, 'b'));
    EXPECT_TRUE(cell_shows(3, 'd'));
    EXPECT_TRUE(cell_blank(4));
    EXPECT_TRUE(cell_blank(0));
}

TEST_F(FieldEditor, BackspaceLeavesNoCursorBlockBehind)
{
    type(typed("ab\b\n"), 3);
    EXPECT_TRUE(cell_shows(1, 'a'));
    EXPECT_TRUE(cell_blank(2));
    EXPECT_TRUE(cell_blank(3)) << "where the cursor stood before the backspace";
}

TEST_F(FieldEditor, ExtendedKeyFillsTwoCells)
{
    type(key(up) + typed("\n"), 31);
    EXPECT_TRUE(cell_blank(1));  // character 0 has an empty glyph
    EXPECT_TRUE(cell_shows(2, 'H'));
    EXPECT_TRUE(cell_blank(3));
}

TEST_F(FieldEditor, EveryCursorDrawTakesFreshColours)
{
    // Enter alone: cursor, blank, cursor, blank; each cursor is 128 set pixels.
    random_state = 1234;
    const std::uint32_t seed = random_state;
    for (int i = 0; i < 256; ++i) random_below(3);
    const std::uint32_t after_two_cursors = random_state;
    random_state = seed;
    type(typed("\n"), 31);
    EXPECT_EQ(random_state, after_two_cursors);
    EXPECT_TRUE(cell_blank(1));
}

TEST_F(FieldEditor, LongestAnswerKeepsTheCursorInTheFarthestCell)
{
    // Field 1 of the form: 31 characters, then the cursor in cell 32, columns 312 to 319.
    type(typed(std::string(40, 'W') + "\n"), 31);
    EXPECT_EQ(answer.length, 31);
    EXPECT_TRUE(cell_shows(31, 'W'));
    EXPECT_TRUE(cell_blank(32));
    for (int r = 0; r < 16; ++r) {
        for (int col = 320; col < 330; ++col) {
            EXPECT_EQ(pixel(col, y + r), 0);
        }
    }
}

}  // namespace
