// The PC interface on the current simulated PC: the calls off the hot paths (the others are
// inline, in pc_inline.h).
#include "pc/pc.h"
#include "sim/dos.h"
#include "sim/machine.h"
#include "sim/memory.h"
#include "sim/system_bios.h"
#include "sim/video_bios.h"

namespace {
sim::Machine& machine()
{
    return sim::Machine::current();
}

// Every call but a port read marks the end of a run of repeated reads.
sim::Machine& called()
{
    sim::Machine& m = machine();
    m.note_interface_call();
    return m;
}
}  // namespace

void disable_interrupts()
{
    called().set_interrupts_enabled(false);
}
void enable_interrupts()
{
    called().set_interrupts_enabled(true);
}
far_ptr dos_get_vector(std::uint8_t number)
{
    return called().vector(number);
}
void dos_set_vector(std::uint8_t number, far_ptr vector)
{
    called().set_vector(number, vector);
}
far_ptr handler_vector(interrupt_handler handler)
{
    return called().handler_vector(handler);
}

void video_set_mode(std::uint8_t mode)
{
    called().video_bios().set_mode(mode);
}
void video_set_cursor(std::uint8_t row, std::uint8_t column)
{
    called().video_bios().set_cursor(row, column);
}
cursor_position video_get_cursor()
{
    return called().video_bios().cursor();
}
std::uint8_t video_read_attribute()
{
    return called().video_bios().read_attribute();
}
far_ptr video_get_font(std::uint8_t which)
{
    return called().video_bios().font(which);
}

std::uint16_t key_read()
{
    return called().system_bios().read_key();
}
bool key_waiting()
{
    return called().system_bios().key_waiting();
}

void bios_wait(std::uint32_t microseconds)
{
    called().system_bios().wait(microseconds);
}

dos_result dos_create(const char* name)
{
    return called().dos().create(name);
}
dos_result dos_write(std::uint16_t handle, const void* data, std::uint16_t count)
{
    return called().dos().write(handle, data, count);
}
dos_result dos_close(std::uint16_t handle)
{
    return called().dos().close(handle);
}
dos_time dos_get_time()
{
    return called().dos().time_of_day();
}
void dos_exit(std::uint8_t code)
{
    called().stop(code);
}
