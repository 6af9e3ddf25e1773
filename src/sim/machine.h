// The simulated PC: one object that owns every device and the clock, and answers the PC
// interface of the program that runs on it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pc/pc_types.h"
#include "pc/vga_registers.h"
#include "sim/adlib.h"
#include "sim/clock.h"
#include "sim/front_end.h"
#include "sim/memory.h"
#include "sim/vga.h"
#include "sim/zeroed_array.h"

namespace sim {

class VideoBios;
class SystemBios;
class Keyboard;
class Timer;
class Dos;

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
    // reaches) until it is destroyed; then the one before it is current again.
    explicit Machine(MachineConfig config = {});
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    static Machine& current()
    {
        if (!current_) [[unlikely]]
            no_current_machine();
        return *current_;
    }

    // Runs program_main until it exits or a front end stops it; returns the exit code (0 when
    // program_main returns). Afterwards the program's interrupt handlers are never called again.
    int run(void (*program_main)(), FrontEnd& front_end);
    // Ends the run at once with exit_code (from FrontEnd::on_frame).
    [[noreturn]] void stop(int exit_code);
    bool program_ended() const { return ended_; }

    Clock& clock() { return clock_; }
    picoseconds now() const { return clock_.now; }
    Vga& vga() { return *vga_; }
    VideoBios& video_bios();
    SystemBios& system_bios();
    Memory& memory() { return *memory_; }
    Keyboard& keyboard();
    Timer& timer();
    Dos& dos();
    AdlibCard* adlib();  // null without a sound card

    // Time. Each delivers, at its exact moment, every event it crosses: timer ticks (interrupt
    // 1Ch), key presses, the start of vertical retrace with the front end's frame call.
    void spend(picoseconds duration) { wait_until(clock_.now + duration); }
    void wait_until(picoseconds time)
    {
        if (next_event_ <= time) [[unlikely]]
            take_events_until(time);
        if (clock_.now < time) clock_.now = time;
    }
    // For blocking calls: moves the clock to the next event, whatever it is, and delivers it.
    void wait_for_event();
    // For a handler that acknowledges its interrupt and waits with interrupts enabled (the
    // BIOS holding the program for Pause): events, interrupts and frames go on as outside any
    // handler until done() holds.
    void wait_outside_handler(const std::function<bool()>& done);
    // After a device changed when its next event falls.
    void refresh_next_event();

    // Whether frames from the next one on are rendered (the VGA only scans out when asked).
    void set_rendering(bool on);
    // Once the program has ended: runs the hardware alone until a whole frame showing the final
    // state has been scanned out, and returns it.
    const Frame& settle_frame();

    // The I/O bus; each access spends its cost. Reads of ports nobody answers give FFh.
    // Forced inline, so that a port the program names as a constant is decoded as it compiles.
    [[gnu::always_inline]] std::uint8_t port_in(std::uint16_t port)
    {
        if (port == input_status_1_port) return read_status();
        if (known_vga_port(port)) return end_read(port, vga_->read_port_inline(port));
        if (known_adlib_port(port) && adlib_) return end_read(port, adlib_->read_port(port));
        return read_other_port(port);
    }
    [[gnu::always_inline]] void port_out(std::uint16_t port, std::uint8_t value)
    {
        end_status_reads();
        write_device(port, value);
        if (port_log_) [[unlikely]]
            log_access({clock_.now, port, value, true, false});
        spend(port_access_cost);
    }
    void port_out16(std::uint16_t port, std::uint16_t value);
    // Reads port until the bits in mask read as value; returns that read. The same reads at the
    // same times as a loop of port_in, each spending its cost and delivering the events it
    // crosses, but a poll of 3DAh jumps from read to read where the status can change.
    [[gnu::always_inline]] std::uint8_t wait_port(std::uint16_t port, std::uint8_t mask,
                                                  std::uint8_t value)
    {
        if (port != input_status_1_port || port_log_ || !fast_forward_) [[unlikely]]
            return step_port_wait(port, mask, value);
        end_status_reads();
        // A wait for the retrace alone passes over the display-enable edges of every line.
        const bool retrace_wait = (mask & ~status_vertical_retrace) == 0;
        for (;;) {
            const picoseconds at = clock_.now;
            const std::uint8_t read = vga_->read_status_at(at);
            if ((read & mask) == value) {
                wait_until(at + port_access_cost);
                return read;
            }
            // Every read before the first at or after the change reads the same: the next read
            // that can differ is the first of them at or after it (the change is after at).
            const picoseconds change = retrace_wait && !(read & status_vertical_retrace)
                                           ? vga_->next_retrace_start(at)
                                           : vga_->next_status_change_after(at, read);
            const picoseconds next_read = at + reads_past(change - at) * port_access_cost;
            if (next_event_ <= next_read) [[unlikely]] {
                read_after_event(at);
            } else {
                clock_.now = next_read;
            }
        }
    }
    // Every port access from now on is appended to log (null: none).
    void set_port_log(std::vector<PortAccess>* log) { port_log_ = log; }
    // Whether a repeated read of 3DAh may jump ahead (see clock.h); on by default.
    void set_fast_forward(bool on) { fast_forward_ = on; }
    // Every PC-interface call but port_in8 tells the machine, so that a repeated read of 3DAh
    // is known to repeat the call just before it.
    void note_interface_call() { end_status_reads(); }
    // The program's far store: memory().write8 after that note, but with the VGA's window
    // reached from here, a pointer nearer, as the drawing loops store to it.
    [[gnu::always_inline]] void poke8(std::uint32_t address, std::uint8_t value)
    {
        note_interface_call();
        // A segment and offset reach 10FFEFh at most: what wraps at 1 MB lands far below the VGA.
        if (!Memory::in_vga_window(address)) return memory_->write8(address, value);
        vga_->write_memory(address - Memory::vga_window_start, value);
    }

    // The interrupt flag and the vector table.
    bool interrupts_enabled() const { return interrupts_enabled_; }
    void set_interrupts_enabled(bool on);
    // Puts the flag back as a routine found it, taking nothing that is pending.
    void restore_interrupt_flag(bool on) { interrupts_enabled_ = on; }
    far_ptr vector(std::uint8_t number) const;
    void set_vector(std::uint8_t number, far_ptr address);
    far_ptr handler_vector(interrupt_handler handler);
    // Runs the service routine that vector number holds (an int instruction, or an IRQ taken),
    // with interrupts disabled meanwhile.
    void call_interrupt(std::uint8_t number);
    bool in_interrupt_handler() const { return handler_depth_ > 0; }

    // Whether the BIOS holds the program after Pause, until the next key.
    bool paused() const;

private:
    struct Devices;
    struct ProgramHandler {
        std::uint32_t address;
        interrupt_handler handler;
    };

    [[noreturn]] static void no_current_machine();
    void take_next_event();
    void take_events_until(picoseconds time);
    void reschedule_retrace();
    void on_tick();
    void on_key_press();
    void on_retrace();
    void deliver_frame(bool rendered);
    void take_pending();
    bool can_interrupt() const { return interrupts_enabled_ && handler_depth_ == 0 && !ended_; }
    void run_handler(std::uint32_t address);
    std::uint8_t read_status()
    {
        const picoseconds at = clock_.now;
        const std::uint8_t value = vga_->read_status_at(at);
        if (port_log_) [[unlikely]]
            log_access({at, input_status_1_port, value, false, false});
        if (value == repeated_status_ && fast_forward_) {
            if (skip_repeated_reads(at)) return value;
        } else {
            repeated_status_ = value;
            status_change_ = 0;
        }
        wait_until(at + port_access_cost);
        return value;
    }
    // Moves the clock over the reads that stepping would make before the status changes, or
    // before the step that crosses the next event; false when there are none to skip.
    bool skip_repeated_reads(picoseconds at)
    {
        if (status_change_ <= at) status_change_ = vga_->next_status_change(at);
        const picoseconds limit = std::min(status_change_, next_event_);
        if (limit - at <= port_access_cost) return false;
        clock_.now = at + (limit - at - 1) / port_access_cost * port_access_cost;
        return true;
    }
    void end_status_reads() { repeated_status_ = no_status; }
    // How many reads, one a port access apart, take the clock from a read to at or past a
    // moment span (> 0) after it.
    static picoseconds reads_past(picoseconds span)
    {
        return static_cast<picoseconds>(static_cast<std::uint64_t>(span + port_access_cost - 1) /
                                        std::uint64_t{port_access_cost});
    }
    // A VGA port the compiler knows: the VGA answers it on any machine (no other device sits
    // in its range), so the decoder need not be asked; the card's ports, when it is there.
    [[gnu::always_inline]] static bool known_vga_port(std::uint16_t port)
    {
        return __builtin_constant_p(port) && Vga::owns_port(port);
    }
    [[gnu::always_inline]] static bool known_adlib_port(std::uint16_t port)
    {
        return __builtin_constant_p(port) && AdlibCard::owns_port(port);
    }
    [[gnu::always_inline]] std::uint8_t end_read(std::uint16_t port, std::uint8_t value)
    {
        if (port_log_) [[unlikely]]
            log_access({clock_.now, port, value, false, false});
        end_status_reads();
        spend(port_access_cost);
        return value;
    }
    std::uint8_t read_other_port(std::uint16_t port);
    std::uint8_t step_port_wait(std::uint16_t port, std::uint8_t mask, std::uint8_t value);
    void read_after_event(picoseconds at);
    std::uint8_t read_device(std::uint16_t port);
    [[gnu::always_inline]] void write_device(std::uint16_t port, std::uint8_t value)
    {
        if (known_vga_port(port)) return vga_->write_port_inline(port, value);
        if (known_adlib_port(port) && adlib_) return adlib_->write_port(port, value);
        if (decoder_[port] != Device::vga) return write_other_device(port, value);
        vga_->Vga::write_port(port, value);  // tells reschedule_retrace when the timing moves
    }
    void write_other_device(std::uint16_t port, std::uint8_t value);
    void log_access(const PortAccess& access);  // out of line: keeps the hot paths lean
    void decode_ports();
    void schedule_retrace_after(picoseconds after);
    bool retrace_schedule_holds() const;

    static inline Machine* current_ = nullptr;

    Clock clock_;
    std::unique_ptr<Devices> devices_;
    Vga* vga_;  // the devices on the hot paths, without the indirection
    Memory* memory_;
    AdlibCard* adlib_;  // null without a sound card
    Machine* previous_ = nullptr;
    FrontEnd* front_end_;
    // The bus's address decoding: which device answers each port.
    enum class Device : std::uint8_t { none, vga, adlib };
    ZeroedArray<Device> decoder_{0x10000};  // every port, none until decoded
    std::vector<PortAccess>* port_log_ = nullptr;
    std::vector<ProgramHandler> program_handlers_;
    bool interrupts_enabled_ = true;
    int handler_depth_ = 0;
    bool ended_ = false;

    // The soonest of the next tick, key press and retrace start.
    picoseconds next_event_ = 0;
    picoseconds next_retrace_ = 0;
    // next_retrace_ is the first retrace start after this time, for the VGA timing of then.
    picoseconds retrace_scheduled_at_ = 0;
    std::uint64_t retrace_timing_ = 0;
    picoseconds last_retrace_ = 0;
    bool frame_pending_ = false;  // a retrace that fell inside an interrupt handler
    bool pending_frame_rendered_ = false;
    bool rendering_ = false;
    picoseconds rendering_since_ = 0;

    bool fast_forward_ = true;
    // What the previous call read from 3DAh, or no_status when it was another call.
    static constexpr int no_status = -1;
    int repeated_status_ = no_status;
    picoseconds status_change_ = 0;  // when the VGA said repeated_status_ changes next
};

}  // namespace sim

// Code that holds a machine may call the PC interface it answers. Included last: the interface's
// inline calls (sim/pc_inline.h) need the whole class above.
#include "pc/pc.h"
