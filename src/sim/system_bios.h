// The system BIOS: the power-on state, the timer interrupt, the keyboard interrupt that turns a
// pressed key into buffer entries, Ctrl-Break or a pause, int 16h and int 15h's wait.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

class Machine;

class SystemBios {
public:
    explicit SystemBios(Machine& machine) : machine_(machine) {}

    // The vector table, the keyboard buffer, text mode and the prompt line showing command.
    void power_on(const std::string& command);
    // Runs the BIOS's own service routine at this linear address; false if it is none.
    bool serve(std::uint32_t address);

    std::uint16_t read_key();               // int 16h AH = 00h
    bool key_waiting();                     // int 16h AH = 01h
    void wait(std::uint32_t microseconds);  // int 15h AH = 86h

    // Whether the keyboard interrupt holds the program after Pause, until the next key.
    bool paused() const { return paused_; }

private:
    void install_vectors();
    void show_prompt(const std::string& command);
    void timer_interrupt();
    void keyboard_interrupt();
    void ctrl_break();
    void hold();
    bool standard_key_waiting();

    Machine& machine_;
    bool paused_ = false;
};

}  // namespace sim
