#include "sim/system_bios.h"

#include "sim/keyboard.h"
#include "sim/machine.h"
#include "sim/memory.h"
#include "sim/video_bios.h"

namespace sim {

namespace {

// The BIOS's own service routines: an IRET for every vector, and the two hardware interrupts
// that the BIOS serves (at the addresses of the original PC BIOS).
constexpr far_ptr bios_iret{0xF000, 0xFF53};
constexpr far_ptr bios_timer{0xF000, 0xFEA5};
constexpr far_ptr bios_keyboard{0xF000, 0xE987};
constexpr std::uint8_t iret_opcode = 0xCF;

constexpr std::uint8_t timer_irq_vector = 0x08;
constexpr std::uint8_t keyboard_irq_vector = 0x09;
constexpr std::uint8_t break_vector = 0x1B;
constexpr std::uint8_t user_tick_vector = 0x1C;

constexpr std::uint32_t bda_keyboard_flags_1 = 0x418;
constexpr std::uint8_t hold_state = 0x08;
constexpr std::uint32_t bda_tick_count = 0x46C;
constexpr std::uint32_t bda_midnight = 0x470;
constexpr std::uint32_t bda_break_flag = 0x471;
constexpr std::uint8_t break_seen = 0x80;
constexpr std::uint32_t ticks_per_day = 0x1800B0;

constexpr std::uint32_t text_memory = 0xB8000;
constexpr std::uint8_t grey_on_black = 0x07;
constexpr std::size_t prompt_columns = 80;

}  // namespace

// --- power-on ------------------------------------------------------------------------------

void SystemBios::power_on(const std::string& command)
{
    install_vectors();
    machine_.keyboard().power_on();
    machine_.video_bios().set_mode(0x03);
    show_prompt(command);
}

void SystemBios::install_vectors()
{
    Memory& memory = machine_.memory();
    for (const far_ptr routine : {bios_iret, bios_timer, bios_keyboard}) {
        memory.load(Memory::linear(routine), &iret_opcode, 1);
    }
    for (int n = 0; n < 256; ++n) machine_.set_vector(static_cast<std::uint8_t>(n), bios_iret);
    machine_.set_vector(timer_irq_vector, bios_timer);
    machine_.set_vector(keyboard_irq_vector, bios_keyboard);
}

void SystemBios::show_prompt(const std::string& command)
{
    Memory& memory = machine_.memory();
    const std::string prompt = "C:\\>" + command.substr(0, prompt_columns - 4);
    for (std::size_t i = 0; i < prompt.size(); ++i) {
        const std::uint32_t cell = text_memory + 2 * static_cast<std::uint32_t>(i);
        memory.write8(cell, static_cast<std::uint8_t>(prompt[i]));
        memory.write8(cell + 1, grey_on_black);
    }
    machine_.video_bios().set_cursor(1, 0);
    memory.write8(text_memory + 2 * prompt_columns + 1, grey_on_black);
}

bool SystemBios::serve(std::uint32_t address)
{
    if (address == Memory::linear(bios_timer)) {
        timer_interrupt();
        return true;
    }
    if (address == Memory::linear(bios_keyboard)) {
        keyboard_interrupt();
        return true;
    }
    return false;
}

// --- the hardware interrupts ---------------------------------------------------------------

void SystemBios::timer_interrupt()
{
    Memory& memory = machine_.memory();
    std::uint32_t count =
        memory.read16(bda_tick_count) | std::uint32_t{memory.read16(bda_tick_count + 2)} << 16;
    if (++count >= ticks_per_day) {
        count = 0;
        memory.write8(bda_midnight, 1);
    }
    memory.write16(bda_tick_count, static_cast<std::uint16_t>(count));
    memory.write16(bda_tick_count + 2, static_cast<std::uint16_t>(count >> 16));
    machine_.call_interrupt(user_tick_vector);
}

void SystemBios::keyboard_interrupt()
{
    Keyboard& keys = machine_.keyboard();
    if (!keys.irq_pending()) return;
    const KeyAction action = keys.latched_key().action;
    if (paused_) {
        // The key that ends a pause is thrown away; Pause again does not end it.
        keys.discard(machine_.now());
        if (action != KeyAction::pause) paused_ = false;
        return;
    }
    switch (action) {
        case KeyAction::entry:
            return keys.store(keys.latched_key().word);
        case KeyAction::ctrl_break:
            return ctrl_break();
        case KeyAction::pause:
            keys.discard(machine_.now());
            return hold();
    }
}

void SystemBios::ctrl_break()
{
    Keyboard& keys = machine_.keyboard();
    keys.empty_buffer(machine_.now());
    machine_.memory().write8(bda_break_flag, break_seen);
    machine_.call_interrupt(break_vector);
    keys.store(0);
}

// The program stops inside this interrupt while every other interrupt, and the frames, go on;
// the keyboard interrupt of the next key ends it.
void SystemBios::hold()
{
    Memory& memory = machine_.memory();
    Keyboard& keys = machine_.keyboard();
    paused_ = true;
    memory.write8(bda_keyboard_flags_1, memory.read8(bda_keyboard_flags_1) | hold_state);
    keys.set_holding(true);
    struct Held {
        SystemBios& bios;
        ~Held()
        {
            Memory& memory = bios.machine_.memory();
            memory.write8(bda_keyboard_flags_1,
                          memory.read8(bda_keyboard_flags_1) & ~hold_state & 0xFF);
            bios.machine_.keyboard().set_holding(false);
            bios.paused_ = false;
        }
    } held{*this};
    machine_.wait_outside_handler([this] { return !paused_; });
}

// --- int 16h -------------------------------------------------------------------------------

std::uint16_t SystemBios::read_key()
{
    Keyboard& keys = machine_.keyboard();
    machine_.refresh_next_event();
    if (!standard_key_waiting()) {
        // The BIOS waits with interrupts enabled, so that keys can arrive.
        struct Waiting {
            Machine& machine;
            bool flag;
            ~Waiting()
            {
                machine.keyboard().set_program_waiting(false);
                machine.restore_interrupt_flag(flag);
            }
        } waiting{machine_, machine_.interrupts_enabled()};
        keys.set_program_waiting(true);
        machine_.set_interrupts_enabled(true);
        while (!standard_key_waiting()) machine_.wait_for_event();
    }
    const std::uint16_t word = keys.take(machine_.now());
    machine_.refresh_next_event();
    return word;
}

// Functions 00h and 01h know only the 84-key keyboard: they throw away the keys that only an
// enhanced keyboard has (F11, F12 and their shifted forms, scan codes above 84h).
bool SystemBios::standard_key_waiting()
{
    Keyboard& keys = machine_.keyboard();
    while (keys.key_waiting() && Keyboard::enhanced_only(keys.peek())) keys.take(machine_.now());
    return keys.key_waiting();
}

bool SystemBios::key_waiting()
{
    machine_.refresh_next_event();
    const bool waiting = standard_key_waiting();
    machine_.keyboard().note_status_poll(waiting);
    machine_.spend(key_status_cost);
    return waiting;
}

// --- int 15h -------------------------------------------------------------------------------

void SystemBios::wait(std::uint32_t microseconds)
{
    const bool flag = machine_.interrupts_enabled();
    machine_.set_interrupts_enabled(true);
    machine_.spend(picoseconds{microseconds} * ps_per_us);
    machine_.restore_interrupt_flag(flag);
}

}  // namespace sim
