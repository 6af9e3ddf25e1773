#include "runtime/console.h"

#include "pc/pc.h"
#include "runtime/program.h"

namespace {

constexpr std::uint8_t break_interrupt = 0x1B;
constexpr std::uint16_t text_segment = 0xB800;
constexpr std::uint8_t columns = 80;
constexpr std::uint8_t rows = 25;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed = 0x0A;

std::uint8_t text_attribute;
far_ptr old_break_vector;
bool break_hooked;  // from init_console to release_console
volatile bool break_pressed;
bool scan_code_pending;
std::uint8_t pending_scan_code;

void note_break()
{
    break_pressed = true;
}

void poke_cell(std::uint8_t row, std::uint8_t column, std::uint8_t character)
{
    const std::uint16_t offset = static_cast<std::uint16_t>((row * columns + column) * 2);
    far_poke8(text_segment, offset, character);
    far_poke8(text_segment, static_cast<std::uint16_t>(offset + 1), text_attribute);
}

void scroll_up()
{
    constexpr std::uint16_t line_bytes = columns * 2;
    for (std::uint16_t offset = 0; offset < (rows - 1) * line_bytes; ++offset) {
        far_poke8(text_segment, offset,
                  far_peek8(text_segment, static_cast<std::uint16_t>(offset + line_bytes)));
    }
    for (std::uint8_t column = 0; column < columns; ++column) {
        poke_cell(rows - 1, column, ' ');
    }
}

void advance_line(cursor_position& at)
{
    if (at.row + 1 < rows) {
        ++at.row;
    } else {
        scroll_up();
    }
}

void put_character(cursor_position& at, std::uint8_t character)
{
    if (character == carriage_return) {
        at.column = 0;
    } else if (character == line_feed) {
        advance_line(at);
    } else {
        poke_cell(at.row, at.column, character);
        if (++at.column == columns) {
            at.column = 0;
            advance_line(at);
        }
    }
}

// The cursor lives in the BIOS; it is read before and put back after every piece of output.
void put_characters(const std::uint8_t* characters, std::uint16_t count)
{
    cursor_position at = video_get_cursor();
    for (std::uint16_t i = 0; i < count; ++i) {
        put_character(at, characters[i]);
    }
    video_set_cursor(at.row, at.column);
}

void put_line_end()
{
    const std::uint8_t line_end[2] = {carriage_return, line_feed};
    put_characters(line_end, 2);
}

[[noreturn]] void end_by_break()
{
    break_pressed = false;
    while (key_waiting()) {
        key_read();
    }
    write_text("^C");
    put_line_end();
    end_program(255);
}

void check_break()
{
    if (break_pressed) {
        end_by_break();
    }
}

}  // namespace

void init_console()
{
    text_attribute = static_cast<std::uint8_t>(video_read_attribute() & 0x7F);
    break_pressed = false;
    scan_code_pending = false;
    old_break_vector = dos_get_vector(break_interrupt);
    dos_set_vector(break_interrupt, handler_vector(note_break));
    break_hooked = true;
}

void release_console()
{
    if (break_hooked) {
        dos_set_vector(break_interrupt, old_break_vector);
        break_hooked = false;
    }
}

std::uint8_t read_key()
{
    check_break();
    if (scan_code_pending) {
        scan_code_pending = false;
        return pending_scan_code;
    }
    const std::uint16_t key = key_read();
    // A Ctrl-Break that came while waiting leaves a zero word behind, which is no key.
    check_break();
    const std::uint8_t character = static_cast<std::uint8_t>(key & 0xFF);
    if (character == 0) {
        scan_code_pending = true;
        pending_scan_code = static_cast<std::uint8_t>(key >> 8);
    }
    return character;
}

bool key_pressed()
{
    return scan_code_pending || key_waiting();
}

void write_text(const counted_string& text)
{
    put_characters(text.text, text.length);
}

void write_text(const char* text)
{
    std::uint16_t length = 0;
    while (text[length] != 0) {
        ++length;
    }
    put_characters(reinterpret_cast<const std::uint8_t*>(text), length);
}

void write_line_end()
{
    put_line_end();
    check_break();
}

void write_line(const counted_string& text)
{
    write_text(text);
    write_line_end();
}

void write_line(const char* text)
{
    write_text(text);
    write_line_end();
}
