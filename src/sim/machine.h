// The simulated PC: one object that owns every device and the clock, and answers the PC
// interface of the program that runs on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "sim/clock.h"
#include "sim/front_end.h"

namespace sim {

class Vga;
class VideoBios;
class Memory;
class Keyboard;
class Timer;
class Dos;
class AdlibCard;

struct MachineConfig {
    bool sound_card = true;
    std::filesystem::path directory = ".";  // the program's current directory on the host
    std::string command = "JOINFORM";       // what the power-on prompt line shows
};

// One port access as a test sees it.
struct PortAccess {
    picoseconds time;
    std::uint16_t port;
    std::uint16_t value;
    bool write;
    bool wide;  // a 16-bit out
};

// Thrown through the program to end it: by dos_exit, and by Machine::stop.
struct ProgramEnd {
    int exit_code;
};

class Machine {
public:
    // A new machine at power-on, and from now on the current one (the one the PC interface
    // reaches) until it is destroyed.
    explicit Machine(MachineConfig config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    static Machine& current();

    // Runs program_main until it exits or a front end stops it; returns the exit code.
    int run(void (*program_main)(), FrontEnd& front_end);
    // Ends the run at once with exit_code (from FrontEnd::on_frame).
    [[noreturn]] void stop(int exit_code);

    Clock& clock() { return clock_; }
    picoseconds now() const { return clock_.now; }
    Vga& vga();
    VideoBios& video_bios();
    Memory& memory();
    Keyboard& keyboard();
    Timer& timer();
    Dos& dos();
    AdlibCard* adlib();  // null without a sound card

    // Time. Each delivers, at its exact moment, every event it crosses: timer ticks (interrupt
    // 1Ch), key presses, the start of vertical retrace with the front end's frame call.
    void spend(picoseconds duration);
    void wait_until(picoseconds time);
    // For blocking calls: moves the clock to the next event, whatever it is.
    void wait_for_event();

    // Whether frames from the next one on are rendered (the VGA only scans out when asked).
    void set_rendering(bool on);

    // The I/O bus; each access spends its cost.
    std::uint8_t port_in(std::uint16_t port);
    void port_out(std::uint16_t port, std::uint8_t value);
    void port_out16(std::uint16_t port, std::uint16_t value);
    // Every port access from now on is appended to log (null: none).
    void set_port_log(std::vector<PortAccess>* log) { port_log_ = log; }

    // The interrupt flag and the vector table.
    bool interrupts_enabled() const { return interrupts_enabled_; }
    void set_interrupts_enabled(bool on);
    far_ptr handler_vector(interrupt_handler handler);
    // Runs the service routine that vector number holds (an int instruction, or an IRQ taken).
    void call_interrupt(std::uint8_t number);

private:
    struct Devices;
    Clock clock_;
    std::unique_ptr<Devices> devices_;
    std::vector<PortAccess>* port_log_ = nullptr;
    bool interrupts_enabled_ = true;
};

}  // namespace sim
