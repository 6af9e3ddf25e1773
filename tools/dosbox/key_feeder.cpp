// KEYFEED.COM FILE: stays resident and types the keys listed in FILE into the BIOS keyboard
// buffer from the timer interrupt, each as soon as the buffer has room, so that a key script of
// any length reaches the program that runs next.
//
// FILE holds 16-bit little-endian pairs (kind, value): kind 0 a key word (scan code, character),
// 1 a pause of value timer ticks that starts when the buffer has run empty, 2 Ctrl-Break (once
// the buffer has run empty, as the BIOS would flush what is still in it).
#include <cstdint>

#include "dos/program_main.h"
#include "dos/resident.h"
#include "pc/pc.h"

namespace {

enum event_kind : std::uint16_t { key_event = 0, pause_event = 1, break_event = 2 };

struct event {
    std::uint16_t kind;
    std::uint16_t value;
};

constexpr std::uint16_t max_events = 2048;
event events[max_events];
std::uint16_t event_count;
std::uint16_t next_event;
bool pausing;
std::uint16_t pause_left;

bool buffer_empty()
{
    return far_peek8(0x40, 0x1A) == far_peek8(0x40, 0x1C) &&
           far_peek8(0x40, 0x1B) == far_peek8(0x40, 0x1D);
}

// A step of the script; false when it has to wait for a later tick.
bool take_event(const event& e)
{
    switch (e.kind) {
        case key_event:
            return bios_stuff_key(e.value);
        case pause_event:
            if (!pausing) {
                if (!buffer_empty()) return false;
                pausing = true;
                pause_left = e.value;
            }
            if (pause_left > 0) {
                --pause_left;
                return false;
            }
            pausing = false;
            return true;
        case break_event:
            if (!buffer_empty()) return false;
            bios_ctrl_break();
            return true;
        default:
            return true;
    }
}

void feed_keys()
{
    while (next_event < event_count && take_event(events[next_event])) ++next_event;
}

[[noreturn]] void fail(const char* text, std::uint16_t length)
{
    dos_write(dos_stdout, text, length);
    dos_exit(1);
}

}  // namespace

extern "C" void program_main()
{
    const dos_result file = dos_open_read(dos_command_argument());
    if (file.error != 0) fail("KEYFEED: cannot open the key file\r\n", 35);
    const dos_result read = dos_read(file.value, events, sizeof events);
    dos_close(file.value);
    if (read.error != 0 || read.value == sizeof events) fail("KEYFEED: bad key file\r\n", 23);
    event_count = read.value / sizeof(event);

    disable_interrupts();
    dos_set_vector(0x08, chained_handler_vector(feed_keys, dos_get_vector(0x08)));
    enable_interrupts();
    dos_stay_resident(0);
}
