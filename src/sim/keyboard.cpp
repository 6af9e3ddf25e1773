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

bool visible(const ScriptedKey& key)
{
    return key.action != KeyAction::entry || !Keyboard::enhanced_only(key.word);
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
    latched_ = false;
    visible_end_ = 0;
    for (std::size_t i = 0; i < script_.size(); ++i) {
        if (visible(script_[i])) visible_end_ = i + 1;
    }
    schedule_changed();
}

void Keyboard::type(std::uint16_t word, KeyAction action)
{
    if (live_.size() >= most_typed_ahead) return;
    live_.push_back({word, action, 0});
    schedule_changed();
}

void Keyboard::set_holding(bool on)
{
    holding_ = on;
    schedule_changed();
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
    const int key = latched_index_;
    latched_ = false;
    latched_index_ = -1;
    if (!has_room()) return;
    const std::uint16_t slot = tail();
    memory_.write16(bios_data + slot, word);
    slot_key_[slot_index(slot)] = key;
    memory_.write16(bda_tail, after(slot));
}

void Keyboard::discard(picoseconds now)
{
    if (latched_index_ >= 0) taken_at_[static_cast<std::size_t>(latched_index_)] = now;
    latched_ = false;
    latched_index_ = -1;
}

void Keyboard::empty_buffer(picoseconds now)
{
    // Keys thrown away count as taken, so that a wait after one of them still ends.
    while (key_waiting()) {
        note_taken(now);
        memory_.write16(bda_head, after(head()));
    }
}

bool Keyboard::can_press(const ScriptedKey& key, bool from_script) const
{
    if (holding_) return true;
    switch (key.action) {
        case KeyAction::entry:
            return has_room();
        case KeyAction::ctrl_break:
            // A script's Ctrl-Break would throw away the keys before it that are still in the
            // buffer; a live one comes when the user presses it.
            return !from_script || !key_waiting();
        case KeyAction::pause:
            return true;
    }
    return true;
}

picoseconds Keyboard::next_press_time(picoseconds now) const
{
    if (latched_) return never;
    if (next_ < script_.size()) return script_press_time(now);
    if (live_.empty() || !can_press(live_.front(), false)) return never;
    return now;
}

picoseconds Keyboard::script_press_time(picoseconds now) const
{
    const ScriptedKey& key = script_[next_];
    if (!can_press(key, true)) return never;
    if (key.wait == 0) return now;
    picoseconds from = 0;
    if (next_ > 0) {
        from = taken_at_[next_ - 1];
        if (from == not_taken) return never;
    }
    // Saturating: a long wait after a late key is a time that never comes.
    return key.wait > never - from ? never : std::max(from + key.wait, now);
}

void Keyboard::press()
{
    latched_ = true;
    if (next_ < script_.size()) {
        latched_index_ = static_cast<int>(next_);
        latched_key_ = script_[next_++];
    } else {
        latched_index_ = -1;
        latched_key_ = live_.front();
        live_.pop_front();
    }
}

bool Keyboard::enhanced_only(std::uint16_t word)
{
    const int character = word & 0xFF;
    return (word >> 8) > 0x84 && (character == 0 || character == 0xE0);
}

bool Keyboard::visible_key_left() const
{
    if (next_ < visible_end_ || !live_.empty() || (latched_ && visible(latched_key_))) return true;
    for (std::uint16_t slot = head(); slot != tail(); slot = after(slot)) {
        if (!enhanced_only(memory_.read16(bios_data + slot))) return true;
    }
    return false;
}

bool Keyboard::waiting_in_vain() const
{
    if (!live_.empty()) return false;
    // Any key ends a pause, even one the program never sees.
    if (holding_) return script_done();
    return program_waiting_ && !visible_key_left();
}

}  // namespace sim
