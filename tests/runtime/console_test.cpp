#include "runtime/console.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/pc.h"
#include "program_end.h"
#include "runtime/program.h"
#include "sim/keyboard.h"
#include "sim/machine.h"

namespace {

struct screen_cell {
    char character;
    std::uint8_t attribute;
    bool operator==(const screen_cell&) const = default;
};

screen_cell cell_at(int row, int column)
{
    const auto offset = static_cast<std::uint16_t>((row * 80 + column) * 2);
    return {static_cast<char>(far_peek8(0xB800, offset)),
            far_peek8(0xB800, static_cast<std::uint16_t>(offset + 1))};
}

std::string row_text(int row, int columns)
{
    std::string text;
    for (int c = 0; c < columns; ++c) {
        text += cell_at(row, c).character;
    }
    return text;
}

void set_cell(int row, int column, char character, std::uint8_t attribute)
{
    const auto offset = static_cast<std::uint16_t>((row * 80 + column) * 2);
    far_poke8(0xB800, offset, static_cast<std::uint8_t>(character));
    far_poke8(0xB800, static_cast<std::uint16_t>(offset + 1), attribute);
}

class Console : public ::testing::Test {
protected:
    sim::Machine m;

    void SetUp() override { video_set_mode(0x03); }
    void TearDown() override { release_console(); }
};

TEST_F(Console, TextTakesTheColourUnderTheCursorWithoutBlink)
{
    video_set_cursor(2, 0);
    set_cell(2, 0, ' ', 0x9E);
    init_console();
    write_text("Hi");
    EXPECT_EQ(cell_at(2, 0), (screen_cell{'H', 0x1E}));
    EXPECT_EQ(cell_at(2, 1), (screen_cell{'i', 0x1E}));
    EXPECT_EQ(video_get_cursor().row, 2);
    EXPECT_EQ(video_get_cursor().column, 2);
    write_line_end();
    EXPECT_EQ(video_get_cursor().row, 3);
    EXPECT_EQ(video_get_cursor().column, 0);
    write_line(make_counted_string("ok"));
    EXPECT_EQ(row_text(3, 3), "ok ");
    EXPECT_EQ(cell_at(3, 1), (screen_cell{'k', 0x1E}));
    EXPECT_EQ(video_get_cursor().row, 4);
}

TEST_F(Console, TextWrapsAtColumn80AndScrollsPastLine25)
{
    set_cell(1, 0, 'T', 0x07);
    set_cell(24, 0, 'B', 0x07);
    set_cell(24, 1, 'X', 0x07);
    video_set_cursor(23, 5);
    init_console();
    write_line_end();  // from line 24 to 25: no scroll yet
    EXPECT_EQ(cell_at(1, 0).character, 'T');
    EXPECT_EQ(video_get_cursor().row, 24);
    video_set_cursor(24, 78);
    write_text("abc");
    EXPECT_EQ(cell_at(0, 0).character, 'T');
    EXPECT_EQ(cell_at(23, 0).character, 'B');
    EXPECT_EQ(cell_at(23, 1).character, 'X');
    EXPECT_EQ(cell_at(23, 78).character, 'a');
    EXPECT_EQ(cell_at(23, 79).character, 'b');
    EXPECT_EQ(row_text(24, 2), "c ");
    EXPECT_EQ(cell_at(24, 1), (screen_cell{' ', 0x07}));
    EXPECT_EQ(video_get_cursor().row, 24);
    EXPECT_EQ(video_get_cursor().column, 1);
    write_line_end();
    EXPECT_EQ(cell_at(23, 0).character, 'c');
    EXPECT_EQ(row_text(24, 2), "  ") << "the new last line is blank";
    EXPECT_EQ(video_get_cursor().row, 24);
    EXPECT_EQ(video_get_cursor().column, 0);
}

// A run that a host cut short (a closed window) leaves a Ctrl-Break noted and an extended key's
// scan code unread: the next run's console knows nothing of them.
TEST(ConsoleRuns, InitForgetsTheKeyAndTheBreakOfARunCutShort)
{
    {
        sim::Machine m;
        init_console();
        m.keyboard().set_script({{0x4800}});
        EXPECT_EQ(read_key(), 0);  // the scan code waits for the next read
        m.call_interrupt(0x1B);
    }
    sim::Machine m;
    video_set_mode(0x03);
    init_console();
    m.keyboard().set_script({{0x1E61}});
    EXPECT_EQ(exit_code_of([] { EXPECT_EQ(read_key(), 'a'); }), -1) << "no break";
    release_console();
}

TEST_F(Console, InitHooksCtrlBreakAndTheEndPutsTheOldVectorBack)
{
    const far_ptr before = dos_get_vector(0x1B);
    init_console();
    EXPECT_NE(dos_get_vector(0x1B), before);
    EXPECT_EQ(exit_code_of([] { end_program(0); }), 0);
    EXPECT_EQ(dos_get_vector(0x1B), before);
}

TEST_F(Console, CtrlBreakEndsTheProgramAtTheNextKeyRead)
{
    const far_ptr before = dos_get_vector(0x1B);
    video_set_cursor(5, 3);
    init_console();
    m.call_interrupt(0x1B);
    EXPECT_EQ(exit_code_of([] { read_key(); }), 255);
    EXPECT_EQ(row_text(5, 6), "   ^C ");
    EXPECT_EQ(video_get_cursor().row, 6);
    EXPECT_EQ(video_get_cursor().column, 0);
    EXPECT_EQ(dos_get_vector(0x1B), before);
}

TEST_F(Console, CtrlBreakEndsTheProgramAfterTheNextLineOfOutput)
{
    video_set_cursor(0, 0);
    init_console();
    m.call_interrupt(0x1B);
    m.keyboard().store(0x1E61);  // typed after the break: not left for the shell
    m.keyboard().store(0x3062);
    write_text("one");
    EXPECT_EQ(exit_code_of([] { write_line_end(); }), 255);
    EXPECT_EQ(row_text(0, 4), "one ");
    EXPECT_EQ(row_text(1, 3), "^C ");
    EXPECT_EQ(video_get_cursor().row, 2);
    EXPECT_EQ(video_get_cursor().column, 0);
    EXPECT_FALSE(key_waiting());
}

TEST_F(Console, ExtendedKeyGivesZeroThenItsScanCode)
{
    init_console();
    m.keyboard().set_script({{0x4800}, {0x1071}, {0x3B00}});
    EXPECT_EQ(read_key(), 0);
    EXPECT_TRUE(key_pressed());  // the scan code still waits
    EXPECT_EQ(read_key(), 0x48);
    EXPECT_EQ(read_key(), 'q');
    EXPECT_EQ(read_key(), 0);
    EXPECT_EQ(read_key(), 0x3B);
    EXPECT_FALSE(key_pressed());
}

TEST_F(Console, KeyPressedLeavesTheKeyWaiting)
{
    init_console();
    m.keyboard().set_script({{0x1E61}});
    while (!key_pressed()) {
    }
    EXPECT_TRUE(key_pressed());
    EXPECT_EQ(read_key(), 'a');
}

TEST_F(Console, CtrlBreakWhileWaitingForAKeyEmptiesTheBuffer)
{
    video_set_cursor(0, 0);
    init_console();
    sim::ScriptedKey ctrl_break;
    ctrl_break.action = sim::KeyAction::ctrl_break;
    m.keyboard().set_script({ctrl_break});
    EXPECT_EQ(exit_code_of([] { read_key(); }), 255);
    EXPECT_EQ(row_text(0, 3), "^C ");
    EXPECT_FALSE(key_waiting());
}

}  // namespace
