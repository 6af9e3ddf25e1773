// The keyboard: the typists (a key script, and a front end's live keys), the controller's latch
// that raises IRQ 1, and the BIOS's keyboard buffer in the BIOS data area (16 words at
// 40:1Eh-40:3Dh, head 40:1Ah, tail 40:1Ch: one word always stays free, so 15 keys fit).
//
// Every front end types the same way: type() (or a script) puts a key on the keyboard, the
// machine presses it into the latch, and the system BIOS's keyboard interrupt alone turns it
// into a buffer entry, Ctrl-Break or a pause.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "sim/clock.h"

namespace sim {

class Memory;

// What a key does when the BIOS's keyboard interrupt takes it.
enum class KeyAction : std::uint8_t {
    entry,       // a buffer entry: its scan code and character
    ctrl_break,  // the buffer emptied, the break flag, int 1Bh, a zero word queued
    pause,       // the program held until the next key
};

// The buffer entry of a key: scan code high, character low (0 for an extended key).
constexpr std::uint16_t key_word(std::uint8_t scan_code, std::uint8_t character)
{
    return static_cast<std::uint16_t>(scan_code << 8 | character);
}

// One key of a script: pressed as soon as the buffer has room, but not before `wait` has
// passed since the program took the script's previous key (since power-on for the first). A
// Ctrl-Break waits until every key before it was taken; a pause needs no room.
struct ScriptedKey {
    std::uint16_t word = 0;
    KeyAction action = KeyAction::entry;
    picoseconds wait = 0;
};
using KeyScript = std::vector<ScriptedKey>;

class Keyboard {
public:
    static constexpr int buffer_keys = 15;
    // Live keys typed faster than they can be pressed wait, up to this many; more are lost.
    static constexpr std::size_t most_typed_ahead = 64;

    explicit Keyboard(Memory& memory);

    // The BIOS data area's buffer pointers, empty.
    void power_on();
    // A new script; tells whoever schedules the presses (the machine).
    void set_script(KeyScript script);
    // Told whenever a key may have become due to be pressed earlier than it was.
    void on_schedule_change(std::function<void()> listener)
    {
        schedule_listener_ = std::move(listener);
    }

    // --- typing: a front end's live keys ---
    // A key typed now, pressed after the script's keys, as soon as the buffer has room for it
    // (a Ctrl-Break or a pause at once). word is key_word(scan code, character).
    void type(std::uint16_t word, KeyAction action = KeyAction::entry);

    // --- the BIOS buffer (int 16h) ---
    bool key_waiting() const;
    std::uint16_t peek() const;
    // Takes the oldest key; the buffer must not be empty.
    std::uint16_t take(picoseconds now);
    bool has_room() const;
    // What int 09h does with the latched key: store a word for it (dropped when full, as the
    // BIOS beeps), or throw the key away (counted as taken now).
    void store(std::uint16_t word);
    void discard(picoseconds now);
    void empty_buffer(picoseconds now);

    // --- the controller ---
    // When the next key is pressed (at or before now: at once), or never.
    picoseconds next_press_time(picoseconds now) const;
    // Presses it: the key waits in the controller's latch until IRQ 1 is served.
    void press();
    bool irq_pending() const { return latched_; }
    // Int 09h reads the latch: the key pressed.
    const ScriptedKey& latched_key() const { return latched_key_; }
    // While the BIOS holds the program (Pause), any key is pressed at once: it only ends the
    // hold, so it needs no room in the buffer.
    void set_holding(bool on);

    // Keys of the enhanced keyboard alone (F11, F12 and their shifted forms), which the 84-key
    // functions of int 16h throw away.
    static bool enhanced_only(std::uint16_t word);
    // Whether a key the 84-key functions report, a Ctrl-Break or a pause is still to come or
    // waits in the buffer.
    bool visible_key_left() const;

    // Whether the program waits in a key read.
    void set_program_waiting(bool on) { program_waiting_ = on; }
    // The program waits for a key (in a key read, or held by Pause) that will never come.
    bool waiting_in_vain() const;
    // The status call (int 16h 01h) tells whether it found a key; polling_in_vain(): the last
    // call found none, and none the program can see is left to come.
    void note_status_poll(bool found) { polled_in_vain_ = !found; }
    bool polling_in_vain() const { return polled_in_vain_ && !visible_key_left(); }
    bool script_done() const { return next_ >= script_.size() && !latched_; }

private:
    std::uint16_t head() const;
    std::uint16_t tail() const;
    static std::uint16_t after(std::uint16_t slot);
    void note_taken(picoseconds now);
    bool can_press(const ScriptedKey& key, bool from_script) const;
    picoseconds script_press_time(picoseconds now) const;
    void schedule_changed()
    {
        if (schedule_listener_) schedule_listener_();
    }

    Memory& memory_;
    KeyScript script_;
    std::size_t next_ = 0;  // the next key of the script to press
    std::deque<ScriptedKey> live_;
    bool latched_ = false;
    ScriptedKey latched_key_;
    int latched_index_ = -1;  // script index of the latched key (-1: a live key)
    // Script index of the key in each buffer slot (-1: none from the script).
    int slot_key_[16] = {};
    std::vector<picoseconds> taken_at_;  // when the program took each scripted key
    bool program_waiting_ = false;
    bool polled_in_vain_ = false;
    std::size_t visible_end_ = 0;  // one past the script's last key the program can see
    bool holding_ = false;
    std::function<void()> schedule_listener_;
};

}  // namespace sim
