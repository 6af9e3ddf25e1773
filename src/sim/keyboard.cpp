#include "sim/keyboard.h"

#include <algorithm>
#include <utility>

#include "sim/memory.h"

namespace sim {

namespace {
constexpr std::uint32_t bda_head = 0x41A;
constexpr std::uint32_t bda_tail = 0x41C;
constexpr std::uint32_t bda_buffer_start = 0x480;
constexpr std::uint32_t bda_buffer_end = 0x482;
constexpr std::uint16_t first_slot = 0x1E;  // offsets from segment 40h
constexpr std::uint16_t end_slot = 0x3E;
constexpr std::uint32_t bios_data = 0x400;
constexpr picoseconds not_taken = -1;

int slot_index(std::uint16_t slot)
{
    return (slot - first_slot) / 2;
}
}  // namespace

Keyboard::Keyboard(Memory& memory) : memory_(memory)
{
    std::fill(std::begin(slot_key_), std::end(slot_key_), -1);
}

void Keyboard::power_on()
{
    memory_.write16(bda_head, first_slot);
    memory_.write16(bda_tail, first_slot);
    memory_.write16(bda_buffer_start, first_slot);
    memory_.write16(bda_buffer_end, end_slot);
}

void Keyboard::set_script(KeyScript script)
{
    script_ = std::move(script);
    taken_at_.assign(script_.size(), not_taken);
    next_ = 0;
    latched_ = -1;
    visible_end_ = 0;
    for (std::size_t i = 0; i < script_.size(); ++i) {
        if (script_[i].ctrl_break || !enhanced_only(script_[i].word)) visible_end_ = i + 1;
    }
    if (script_listener_) script_listener_();
}

std::uint16_t Keyboard::head() const
{
    return memory_.read16(bda_head);
}
std::uint16_t Keyboard::tail() const
{
    return memory_.read16(bda_tail);
}

std::uint16_t Keyboard::after(std::uint16_t slot)
{
    slot = static_cast<std::uint16_t>(slot + 2);
    return slot >= end_slot ? first_slot : slot;
}

bool Keyboard::key_waiting() const
{
    return head() != tail();
}
bool Keyboard::has_room() const
{
    return after(tail()) != head();
}

std::uint16_t Keyboard::peek() const
{
    return memory_.read16(bios_data + head());
}

std::uint16_t Keyboard::take(picoseconds now)
{
    const std::uint16_t slot = head();
    const std::uint16_t word = memory_.read16(bios_data + slot);
    note_taken(now);
    memory_.write16(bda_head, after(slot));
    polled_in_vain_ = false;
    return word;
}

void Keyboard::note_taken(picoseconds now)
{
    int& key = slot_key_[slot_index(head())];
    if (key >= 0) taken_at_[static_cast<std::size_t>(key)] = now;
    key = -1;
}

void Keyboard::store(std::uint16_t word)
{
    const int key = std::exchange(latched_, -1);
    if (!has_room()) return;
    const std::uint16_t slot = tail();
    memory_.write16(bios_data + slot, word);
    slot_key_[slot_index(slot)] = key;
    memory_.write16(bda_tail, after(slot));
}

void Keyboard::empty_buffer(picoseconds now)
{
    // Keys thrown away count as taken, so that a wait after one of them still ends.
    while (key_waiting()) {
        note_taken(now);
        memory_.write16(bda_head, after(head()));
    }
}

picoseconds Keyboard::next_press_time(picoseconds now) const
{
    if (next_ >= script_.size() || latched_ >= 0 || !has_room()) return never;
    const picoseconds wait = script_[next_].wait;
    if (wait == 0) return now;
    picoseconds from = 0;
    if (next_ > 0) {
        from = taken_at_[next_ - 1];
        if (from == not_taken) return never;
    }
    // Saturating: a long wait after a late key is a time that never comes.
    return wait > never - from ? never : std::max(from + wait, now);
}

void Keyboard::press()
{
    latched_ = static_cast<int>(next_++);
}

ScriptedKey Keyboard::read_latch()
{
    // The index stays latched until store() puts the key, or its zero word, into a slot.
    return script_[static_cast<std::size_t>(latched_)];
}

bool Keyboard::enhanced_only(std::uint16_t word)
{
    const int character = word & 0xFF;
    return (word >> 8) > 0x84 && (character == 0 || character == 0xE0);
}

bool Keyboard::visible_key_left() const
{
    if (next_ < visible_end_) return true;
    if (latched_ >= 0) {
        const ScriptedKey& key = script_[static_cast<std::size_t>(latched_)];
        if (key.ctrl_break || !enhanced_only(key.word)) return true;
    }
    for (std::uint16_t slot = head(); slot != tail(); slot = after(slot)) {
        if (!enhanced_only(memory_.read16(bios_data + slot))) return true;
    }
    return false;
}

bool Keyboard::waiting_in_vain() const
{
    return program_waiting_ && !visible_key_left();
}

}  // namespace sim
