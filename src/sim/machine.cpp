#include "sim/machine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "sim/adlib.h"
#include "sim/dos.h"
#include "sim/keyboard.h"
#include "sim/memory.h"
#include "sim/system_bios.h"
#include "sim/timer.h"
#include "sim/vga.h"
#include "sim/video_bios.h"

namespace sim {

namespace {

// Program handlers get addresses of their own, one 16-byte slot each.
constexpr std::uint16_t handler_segment = 0x2000;
constexpr std::uint16_t handler_slot = 16;

constexpr std::uint8_t timer_irq_vector = 0x08;
constexpr std::uint8_t keyboard_irq_vector = 0x09;

class IdleFrontEnd : public FrontEnd {
public:
    void on_frame(Machine&, const Frame*) override {}
};
IdleFrontEnd idle_front_end;

}  // namespace

struct Machine::Devices {
    Devices(Machine& machine, Clock& clock, const MachineConfig& config)
        : vga(clock),
          memory(vga),
          video_bios(vga, memory),
          system_bios(machine),
          keyboard(memory),
          dos(config.directory)
    {
        if (config.sound_card) adlib = std::make_unique<AdlibCard>(clock);
    }
    Vga vga;
    Memory memory;
    VideoBios video_bios;
    SystemBios system_bios;
    Keyboard keyboard;
    Timer timer;
    Dos dos;
    std::unique_ptr<AdlibCard> adlib;
};

Machine::Machine(MachineConfig config)
    : devices_(std::make_unique<Devices>(*this, clock_, config)),
      vga_(&devices_->vga),
      memory_(&devices_->memory),
      adlib_(devices_->adlib.get()),
      previous_(current_),
      front_end_(&idle_front_end)
{
    current_ = this;
    decode_ports();
    vga().on_timing_change([this] { reschedule_retrace(); });
    keyboard().on_schedule_change([this] { refresh_next_event(); });
    system_bios().power_on(config.command);
    schedule_retrace_after(clock_.now);
    refresh_next_event();
}

Machine::~Machine()
{
    current_ = previous_;
}

void Machine::no_current_machine()
{
    std::fputs("the PC interface was called with no simulated PC\n", stderr);
    std::abort();
}

VideoBios& Machine::video_bios()
{
    return devices_->video_bios;
}
SystemBios& Machine::system_bios()
{
    return devices_->system_bios;
}
bool Machine::paused() const
{
    return devices_->system_bios.paused();
}
Keyboard& Machine::keyboard()
{
    return devices_->keyboard;
}
Timer& Machine::timer()
{
    return devices_->timer;
}
Dos& Machine::dos()
{
    return devices_->dos;
}
AdlibCard* Machine::adlib()
{
    return devices_->adlib.get();
}

// --- the run -------------------------------------------------------------------------------

int Machine::run(void (*program_main)(), FrontEnd& front_end)
{
    front_end_ = &front_end;
    ended_ = false;
    refresh_next_event();
    int code = 0;
    try {
        program_main();
    } catch (const ProgramEnd& end) {
        code = end.exit_code;
    }
    front_end_ = &idle_front_end;
    ended_ = true;
    frame_pending_ = false;
    keyboard().set_program_waiting(false);
    return code;
}

void Machine::stop(int exit_code)
{
    throw ProgramEnd{exit_code};
}

const Frame& Machine::settle_frame()
{
    set_rendering(true);
    vga().catch_up();
    // The frame under way may have begun before now; the one after it shows only what is.
    const picoseconds first = vga().next_retrace_start(clock_.now);
    wait_until(vga().next_retrace_start(first));
    vga().catch_up();
    return vga().frame();
}

void Machine::set_rendering(bool on)
{
    if (on && !rendering_) rendering_since_ = clock_.now;
    rendering_ = on;
    vga().catch_up();  // the lines already passed are scanned out or not as they were
    vga().set_rendering(on);
}

// --- events --------------------------------------------------------------------------------

void Machine::refresh_next_event()
{
    next_event_ =
        std::min({timer().next_tick(), keyboard().next_press_time(clock_.now), next_retrace_});
}

void Machine::schedule_retrace_after(picoseconds after)
{
    next_retrace_ = vga().next_retrace_start(after);
    retrace_scheduled_at_ = after;
    retrace_timing_ = vga().retimings();
}

// Asking the VGA again now would give the same answer: its timing has not moved since, and no
// retrace start lies between the time asked about and now.
bool Machine::retrace_schedule_holds() const
{
    return vga_->retimings() == retrace_timing_ && retrace_scheduled_at_ <= clock_.now &&
           clock_.now < next_retrace_;
}

void Machine::reschedule_retrace()
{
    if (!retrace_schedule_holds()) schedule_retrace_after(clock_.now);
    refresh_next_event();
}

void Machine::take_next_event()
{
    const picoseconds tick = timer().next_tick();
    const picoseconds press = keyboard().next_press_time(clock_.now);
    const picoseconds retrace = next_retrace_;
    const picoseconds at = std::min({tick, press, retrace});
    clock_.now = std::max(clock_.now, at);
    if (at == tick) {
        on_tick();
    } else if (at == press) {
        on_key_press();
    } else {
        on_retrace();
    }
    refresh_next_event();
}

void Machine::take_events_until(picoseconds time)
{
    while (next_event_ <= time) take_next_event();
}

void Machine::wait_for_event()
{
    refresh_next_event();
    if (next_event_ != never) take_next_event();
}

void Machine::wait_outside_handler(const std::function<bool()>& done)
{
    struct Outside {
        Machine& machine;
        int depth;
        bool flag;
        ~Outside()
        {
            machine.handler_depth_ = depth;
            machine.interrupts_enabled_ = flag;
        }
    } outside{*this, std::exchange(handler_depth_, 0), interrupts_enabled_};
    set_interrupts_enabled(true);
    while (!done()) wait_for_event();
}

void Machine::on_tick()
{
    timer().pass_tick();
    refresh_next_event();  // the handler's own port accesses must not take this tick again
    if (can_interrupt()) {
        call_interrupt(timer_irq_vector);
    } else {
        timer().set_request_pending(true);
    }
}

void Machine::on_key_press()
{
    keyboard().press();
    refresh_next_event();
    if (can_interrupt()) call_interrupt(keyboard_irq_vector);
}

void Machine::on_retrace()
{
    const picoseconds at = next_retrace_;
    // Changes made behind the machine's back (a test poking the VGA) may move the schedule.
    if (vga().next_retrace_start(at - 1) != at) {
        schedule_retrace_after(clock_.now);
        return;
    }
    schedule_retrace_after(at);
    refresh_next_event();
    // The VGA renders a frame that began with rendering on: certain when it was on throughout
    // the frame before.
    const bool rendered = rendering_ && rendering_since_ <= last_retrace_;
    last_retrace_ = at;
    if (handler_depth_ > 0) {
        frame_pending_ = true;
        pending_frame_rendered_ = rendered;
        return;
    }
    deliver_frame(rendered);
}

void Machine::deliver_frame(bool rendered)
{
    if (front_end_ == &idle_front_end) return;  // nobody looks: the VGA catches up when touched
    vga().catch_up();
    const Frame& frame = vga().frame();
    front_end_->on_frame(*this, rendered && !frame.pixels.empty() ? &frame : nullptr);
}

void Machine::take_pending()
{
    if (handler_depth_ > 0) return;
    if (frame_pending_) {
        frame_pending_ = false;
        deliver_frame(pending_frame_rendered_);
    }
    if (can_interrupt() && timer().request_pending()) {
        timer().set_request_pending(false);
        call_interrupt(timer_irq_vector);
    }
    if (can_interrupt() && keyboard().irq_pending()) call_interrupt(keyboard_irq_vector);
    refresh_next_event();
}

// --- interrupts ----------------------------------------------------------------------------

void Machine::set_interrupts_enabled(bool on)
{
    interrupts_enabled_ = on;
    if (on) take_pending();
}

far_ptr Machine::vector(std::uint8_t number) const
{
    const Memory& memory = devices_->memory;
    const std::uint32_t at = 4u * number;
    return {memory.read16(at + 2), memory.read16(at)};
}

void Machine::set_vector(std::uint8_t number, far_ptr address)
{
    const std::uint32_t at = 4u * number;
    memory().write16(at, address.offset);
    memory().write16(at + 2, address.segment);
}

far_ptr Machine::handler_vector(interrupt_handler handler)
{
    for (const ProgramHandler& known : program_handlers_) {
        if (known.handler == handler)
            return {handler_segment, static_cast<std::uint16_t>(known.address & 0xFFFF)};
    }
    const auto offset = static_cast<std::uint16_t>(program_handlers_.size() * handler_slot);
    const far_ptr address{handler_segment, offset};
    program_handlers_.push_back({Memory::linear(address), handler});
    return address;
}

void Machine::call_interrupt(std::uint8_t number)
{
    const std::uint32_t address = Memory::linear(vector(number));
    struct Entered {
        Machine& machine;
        bool flag;
        ~Entered()
        {
            machine.interrupts_enabled_ = flag;
            --machine.handler_depth_;
        }
    };
    {
        Entered entered{*this, interrupts_enabled_};
        interrupts_enabled_ = false;
        ++handler_depth_;
        run_handler(address);
    }
    take_pending();
}

void Machine::run_handler(std::uint32_t address)
{
    if (system_bios().serve(address)) return;
    if (ended_) return;  // the program's code is gone
    for (const ProgramHandler& known : program_handlers_) {
        if (known.address == address) return known.handler();
    }
    // Anything else is taken for an IRET.
}

// --- the bus -------------------------------------------------------------------------------

void Machine::decode_ports()
{
    // The PC's devices all answer below 400h (the first ten address lines).
    constexpr std::uint32_t device_ports = 0x400;
    for (std::uint32_t port = 0; port < device_ports; ++port) {
        const auto p = static_cast<std::uint16_t>(port);
        if (Vga::owns_port(p)) decoder_[port] = Device::vga;
        if (adlib() && AdlibCard::owns_port(p)) decoder_[port] = Device::adlib;
    }
}

// The devices are called by their own class's functions: no virtual dispatch on this path.
std::uint8_t Machine::read_device(std::uint16_t port)
{
    switch (decoder_[port]) {
        case Device::vga:
            return vga_->Vga::read_port(port);
        case Device::adlib:
            return devices_->adlib->AdlibCard::read_port(port);
        default:
            return 0xFF;
    }
}

void Machine::write_other_device(std::uint16_t port, std::uint8_t value)
{
    if (decoder_[port] == Device::adlib) devices_->adlib->AdlibCard::write_port(port, value);
}

void Machine::log_access(const PortAccess& access)
{
    port_log_->push_back(access);
}

std::uint8_t Machine::read_other_port(std::uint16_t port)
{
    return end_read(port, read_device(port));
}

std::uint8_t Machine::step_port_wait(std::uint16_t port, std::uint8_t mask, std::uint8_t value)
{
    std::uint8_t read;
    do {
        read = port_in(port);
    } while ((read & mask) != value);
    return read;
}

void Machine::read_after_event(picoseconds at)
{
    // The read after the event, as stepping makes it (at least the one), with the event
    // delivered on the way; its handler may move the clock and the beam.
    const picoseconds span = next_event_ - at;
    wait_until(at + (span <= port_access_cost ? 1 : reads_past(span)) * port_access_cost);
}

void Machine::port_out16(std::uint16_t port, std::uint16_t value)
{
    end_status_reads();
    if (port_log_) log_access({clock_.now, port, value, true, true});
    // Two bus cycles: the low byte, then the high byte to the next port.
    write_device(port, static_cast<std::uint8_t>(value));
    spend(port_access_cost);
    write_device(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
    spend(port_access_cost);
}

}  // namespace sim
