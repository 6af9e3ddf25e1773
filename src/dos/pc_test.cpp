// PCTEST.COM: exercises every call of the PC interface on a real DOS machine and writes what it
// saw to "pctest.txt". Exit code: the number of failed checks.
#include "pc/pc.h"

#include <cstdint>

#include "dos/program_main.h"
#include "dos/registers.h"
#include "pc/vga_registers.h"

extern "C" volatile std::uint16_t critical_error;

namespace {

char report[1024];
std::uint16_t report_length;
std::uint8_t failures;
volatile std::uint16_t ticks;
volatile std::uint16_t breaks;

void add(const char* text)
{
    while (*text && report_length < sizeof report) report[report_length++] = *text++;
}

void add_hex(std::uint32_t value, int digits)
{
    char text[9];
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = "0123456789ABCDEF"[value & 15];
        value >>= 4;
    }
    text[digits] = 0;
    add(text);
}

void check(const char* what, bool ok)
{
    add(ok ? "ok   " : "FAIL ");
    add(what);
    add("\r\n");
    if (!ok) ++failures;
}

void count_tick()
{
    ticks = ticks + 1;
}
void count_break()
{
    breaks = breaks + 1;
}

// Out of a retrace with the wait call, into the next with a loop of reads.
void wait_retrace()
{
    port_wait8(input_status_1_port, status_vertical_retrace, 0);
    while (!(port_in8(input_status_1_port) & status_vertical_retrace)) {
    }
}

void test_text_mode()
{
    const cursor_position start = video_get_cursor();
    add("cursor at start ");
    add_hex(start.row, 2);
    add(",");
    add_hex(start.column, 2);
    add(" attribute ");
    add_hex(video_read_attribute(), 2);
    add("\r\n");
    video_set_cursor(5, 7);
    const cursor_position moved = video_get_cursor();
    check("int 10h 02h/03h cursor", moved.row == 5 && moved.column == 7);
    far_poke8(0xB800, 5 * 160 + 7 * 2 + 1, 0x1E);
    check("int 10h 08h attribute", video_read_attribute() == 0x1E);
}

void test_graphics()
{
    video_set_mode(0x13);
    port_out8(dac_write_index_port, 1);
    port_out8(dac_data_port, 10);
    port_out8(dac_data_port, 20);
    port_out8(dac_data_port, 30);
    port_out8(dac_read_index_port, 1);
    const std::uint8_t r = port_in8(dac_data_port), g = port_in8(dac_data_port),
                       b = port_in8(dac_data_port);
    check("DAC write and read back", r == 10 && g == 20 && b == 30);
    for (std::uint16_t x = 0; x < 320; ++x) far_poke8(0xA000, 100 * 320 + x, 1);
    check("mode 13h pixels", far_peek8(0xA000, 100 * 320 + 319) == 1);
    port_out16(sequencer_index_port, index_and_value(sequencer_map_mask, sequencer_all_planes));
    wait_retrace();
    std::uint16_t frames = 0;
    const std::uint16_t before = ticks;
    while (static_cast<std::uint16_t>(ticks - before) < 18) {
        wait_retrace();
        ++frames;
    }
    add("frames in 18 ticks: ");
    add_hex(frames, 4);
    add("\r\n");
    check("retrace about 70 a second", frames > 55 && frames < 85);
    const far_ptr font = video_get_font(6);
    add("font at ");
    add_hex(font.segment, 4);
    add(":");
    add_hex(font.offset, 4);
    add("\r\n");
    std::uint8_t block = 0xFF;
    for (int row = 0; row < 16; ++row)
        block &= far_peek8(font.segment, font.offset + 219 * 16 + row);
    check("int 10h 1130h font: code 219 is a block", block == 0xFF);
    video_set_mode(0x03);
}

void test_keys()
{
    // The runner types "ab{Up}" before the test starts, and Ctrl-Break after it.
    check("int 16h 01h sees a key", key_waiting());
    const std::uint16_t a = key_read(), b = key_read(), up = key_read();
    add("keys ");
    add_hex(a, 4);
    add(" ");
    add_hex(b, 4);
    add(" ");
    add_hex(up, 4);
    add("\r\n");
    check("int 16h 00h keys", (a & 0xFF) == 'a' && (b & 0xFF) == 'b' && up == 0x4800);
    const std::uint16_t after_break = key_read();
    check("Ctrl-Break calls int 1Bh and queues 0", after_break == 0 && breaks == 1);
}

// DOS would enter it for a failing disk: here it is entered as DOS does, with a not-ready drive
// (code 2; DI's high byte is undefined) on which Fail is allowed.
void test_critical_errors()
{
    check("int 24h handler installed at start-up",
          dos_get_vector(0x24).segment == program_segment());
    std::uint16_t ax = 0x3800;
    asm volatile("int $0x24" : "+a"(ax) : "D"(0xA502) : "memory", "cc");
    check("int 24h answers Fail", (ax & 0xFF) == 3);
    check("int 24h notes the error code", critical_error == 0x0102);
    critical_error = 0;
}

}  // namespace

extern "C" void program_main()
{
    const far_ptr old_tick = dos_get_vector(0x1C);
    const far_ptr old_break = dos_get_vector(0x1B);
    disable_interrupts();
    dos_set_vector(0x1C, handler_vector(count_tick));
    dos_set_vector(0x1B, handler_vector(count_break));
    enable_interrupts();
    check("int 21h 35h/25h", dos_get_vector(0x1C) == handler_vector(count_tick));

    test_critical_errors();
    test_text_mode();
    const std::uint16_t before = ticks;
    bios_wait(550000);
    const std::uint16_t waited = static_cast<std::uint16_t>(ticks - before);
    add("ticks in 0.55 s: ");
    add_hex(waited, 4);
    add("\r\n");
    check("int 15h 86h and the 1Ch handler", waited >= 8 && waited <= 12);
    test_graphics();
    test_keys();

    dos_set_vector(0x1C, old_tick);
    dos_set_vector(0x1B, old_break);
    const dos_time time = dos_get_time();
    check("int 21h 2Ch time",
          time.hours < 24 && time.minutes < 60 && time.seconds < 60 && time.hundredths < 100);

    const dos_result file = dos_create("pctest.txt");
    if (file.error != 0) dos_exit(200);
    const dos_result written = dos_write(file.value, report, report_length);
    const dos_result closed = dos_close(file.value);
    if (written.error != 0 || written.value != report_length || closed.error != 0) dos_exit(201);
    dos_write(dos_stdout, "PC test done.\r\n", 15);
    dos_exit(failures);
}
