// The keyboard: a scripted typist, the controller's latch that raises IRQ 1, and the BIOS's
// keyboard buffer in the BIOS data area (16 words at 40:1Eh-40:3Dh, head 40:1Ah, tail 40:1Ch:
// one word always stays free, so 15 keys fit).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sim/clock.h"

namespace sim {

class Memory;

// One key of a script: pressed as soon as the buffer has room, but not before `wait` has
// passed since the program took the script's previous key (since power-on for the first).
struct ScriptedKey {
    std::uint16_t word = 0;  // scan code high, character low; 0 for an extended key's character
    bool ctrl_break = false;
    picoseconds wait = 0;
};
using KeyScript = std::vector<ScriptedKey>;

class Keyboard {
public:
    static constexpr int buffer_keys = 15;

    explicit Keyboard(Memory& memory);

    // The BIOS data area's buffer pointers, empty.
    void power_on();
    // A new script; tells whoever schedules the presses (the machine).
    void set_script(KeyScript script);
    void on_script_change(std::function<void()> listener)
    {
        script_listener_ = std::move(listener);
    }

    // --- the BIOS buffer (int 16h) ---
    bool key_waiting() const;
    std::uint16_t peek() const;
    // Takes the oldest key; the buffer must not be empty.
    std::uint16_t take(picoseconds now);
    bool has_room() const;
    // What int 09h does with a key: store it (dropped when full, as the BIOS beeps), or empty
    // the buffer for Ctrl-Break.
    void store(std::uint16_t word);
    void empty_buffer(picoseconds now);

    // --- the controller ---
    // When the next scripted key is pressed (at or before now: at once), or never.
    picoseconds next_press_time(picoseconds now) const;
    // Presses it: the key waits in the controller's latch until IRQ 1 is served.
    void press();
    bool irq_pending() const { return latched_ >= 0; }
    // Int 09h reads the latch: the key pressed.
    ScriptedKey read_latch();

    // Keys of the enhanced keyboard alone (F11, F12 and their shifted forms), which the 84-key
    // functions of int 16h throw away.
    static bool enhanced_only(std::uint16_t word);
    // Whether a key the 84-key functions report (or a Ctrl-Break) is still to come or waits.
    bool visible_key_left() const;

    // Whether the program waits in a key read while nothing it can see is left to come.
    void set_program_waiting(bool on) { program_waiting_ = on; }
    bool waiting_in_vain() const;
    // The status call (int 16h 01h) tells whether it found a key; polling_in_vain(): the last
    // call found none, and none the program can see is left to come.
    void note_status_poll(bool found) { polled_in_vain_ = !found; }
    bool polling_in_vain() const { return polled_in_vain_ && !visible_key_left(); }
    bool script_done() const { return next_ >= script_.size() && latched_ < 0; }

private:
    std::uint16_t head() const;
    std::uint16_t tail() const;
    static std::uint16_t after(std::uint16_t slot);
    void note_taken(picoseconds now);

    Memory& memory_;
    KeyScript script_;
    std::size_t next_ = 0;  // the next key of the script to press
    int latched_ = -1;      // script index of the key in the controller's latch
    // Script index of the key in each buffer slot (-1: none from the script).
    int slot_key_[16] = {};
    std::vector<picoseconds> taken_at_;  // when the program took each scripted key
    bool program_waiting_ = false;
    bool polled_in_vain_ = false;
    std::size_t visible_end_ = 0;  // one past the script's last key the program can see
    std::function<void()> script_listener_;
};

}  // namespace sim
