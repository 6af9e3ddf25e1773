// Interrupt vectors through DOS, and the entry stubs that let a plain function serve an interrupt.
#include <cstdint>

#include "dos/registers.h"
#include "dos/resident.h"
#include "pc/pc.h"

namespace {

// Layout shared with start.S.
struct [[gnu::packed]] interrupt_slot {
    interrupt_handler handler;
    std::uint32_t stack_top;
    std::uint16_t stack_segment;
    std::uint32_t interrupted_esp;
    std::uint16_t interrupted_ss;
    std::uint16_t busy;
    std::uint16_t previous_offset;  // as a far call takes it: offset first
    std::uint16_t previous_segment;
};
static_assert(sizeof(interrupt_slot) == 22);

constexpr int slot_count = 4;
constexpr int stack_size = 1024;

alignas(4) std::uint8_t slot_stacks[slot_count][stack_size];

far_ptr install_slot(interrupt_handler handler, far_ptr previous);

}  // namespace

extern "C" {
extern interrupt_slot interrupt_slots[slot_count];
extern const std::uint16_t interrupt_stub_offsets[slot_count];
}

far_ptr dos_get_vector(std::uint8_t number)
{
    registers r = program_registers();
    r.eax = 0x3500u | number;
    interrupt_21h(&r);
    return {r.es, static_cast<std::uint16_t>(r.ebx)};
}

void dos_set_vector(std::uint8_t number, far_ptr vector)
{
    registers r = program_registers();
    r.eax = 0x2500u | number;
    r.ds = vector.segment;
    r.edx = vector.offset;
    interrupt_21h(&r);
}

far_ptr handler_vector(interrupt_handler handler)
{
    return install_slot(handler, {0, 0});
}

far_ptr chained_handler_vector(interrupt_handler handler, far_ptr previous)
{
    return install_slot(handler, previous);
}

namespace {

far_ptr install_slot(interrupt_handler handler, far_ptr previous)
{
    int free_slot = -1;
    for (int i = 0; i < slot_count; ++i) {
        interrupt_slot& slot = interrupt_slots[i];
        if (slot.handler == handler && slot.previous_offset == previous.offset &&
            slot.previous_segment == previous.segment) {
            return {program_segment(), interrupt_stub_offsets[i]};
        }
        if (slot.handler == nullptr && free_slot < 0) free_slot = i;
    }
    if (free_slot < 0) {
        static const char text[] = "Too many interrupt handlers.\r\n";
        dos_write(dos_stdout, text, sizeof text - 1);
        dos_exit(255);
    }
    interrupt_slot& slot = interrupt_slots[free_slot];
    slot.stack_top = near_offset(slot_stacks[free_slot] + stack_size);
    slot.stack_segment = program_segment();
    slot.previous_offset = previous.offset;
    slot.previous_segment = previous.segment;
    slot.handler = handler;  // last: the stub may run as soon as a vector points at it
    return {program_segment(), interrupt_stub_offsets[free_slot]};
}

}  // namespace
