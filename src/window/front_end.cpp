#include "window/front_end.h"

#include <cstdio>

#include "sim/adlib.h"
#include "sim/keyboard.h"
#include "sim/machine.h"
#include "sim/memory.h"
#include "window/host_libraries.h"
#include "window/session.h"

namespace host {
namespace {

constexpr int window_closed_exit_code = 255;
constexpr int no_display_exit_code = 2;
// Keys typed faster than the program reads them wait here, up to this many.
constexpr std::size_t most_typed_ahead = 64;

constexpr std::uint32_t bda_break_flag = 0x471;
constexpr std::uint8_t break_vector = 0x1B;

// What the BIOS's keyboard interrupt does with a key: stores it, or for Ctrl+Break empties the
// buffer, sets the break flag, calls interrupt 1Bh and stores a zero word.
void press(sim::Machine& machine, const PcKey& key)
{
    sim::Keyboard& keyboard = machine.keyboard();
    if (key.ctrl_break) {
        keyboard.empty_buffer(machine.now());
        machine.memory().write8(bda_break_flag, 0x80);
        machine.call_interrupt(break_vector);
        keyboard.store(0);
        return;
    }
    keyboard.store(static_cast<std::uint16_t>(key.scan_code << 8 | key.character));
}

// Whether the program has set up any sound on the card: until then the card is silent, and
// listening (synthesising its silence) would only cost time.
bool card_in_use(const sim::AdlibCard& card)
{
    for (int reg = 0x20; reg <= 0xFF; ++reg) {
        if (card.register_value(static_cast<std::uint8_t>(reg)) != 0) return true;
    }
    return false;
}

// Whether the BIOS holds the program after the Pause key. The simulated PC does not report a
// pause yet: until it does, the title never says "paused".
bool program_paused(const sim::Machine&)
{
    return false;
}

}  // namespace

void WindowFrontEnd::on_frame(sim::Machine& machine, const sim::Frame* frame)
{
    session_.pace(machine.now());
    play_sound(machine.adlib());
    HostInput input = session_.take_input();
    if (input.closed) {
        closed_ = true;
        machine.stop(window_closed_exit_code);
    }
    for (const PcKey& key : input.keys) {
        if (typed_.size() < most_typed_ahead) typed_.push_back(key);
    }
    type_keys(machine);
    session_.set_paused(program_paused(machine));
    session_.present(machine.now(), frame);
    watch_.on_frame(machine, frame);
    machine.set_rendering(session_.wants_frame_after(machine.now()) ||
                          watch_.needs_frames(machine.now()));
}

void WindowFrontEnd::play_sound(sim::AdlibCard* card)
{
    AudioOutput* audio = session_.audio();
    if (card == nullptr || audio == nullptr) return;
    if (listening_ == nullptr && card_in_use(*card)) {
        listening_ = card;
        card->attach(*audio);
    }
    if (listening_ == nullptr) return;
    card->flush();
    audio->deliver();
}

void WindowFrontEnd::stop_listening()
{
    if (listening_ != nullptr) listening_->detach(*session_.audio());
    listening_ = nullptr;
}

void WindowFrontEnd::type_keys(sim::Machine& machine)
{
    // A key waits while the buffer is full (rather than being lost), while interrupts are
    // disabled (the keyboard's interrupt would wait too), and until a key script of the run
    // has been typed.
    sim::Keyboard& keyboard = machine.keyboard();
    std::size_t typed = 0;
    while (typed < typed_.size() && machine.interrupts_enabled() && keyboard.script_done() &&
           (keyboard.has_room() || typed_[typed].ctrl_break)) {
        press(machine, typed_[typed++]);
    }
    typed_.erase(typed_.begin(), typed_.begin() + static_cast<std::ptrdiff_t>(typed));
}

int run_in_window(sim::Machine& machine, void (*program_main)(), WindowSession& session,
                  RunWatch& watch)
{
    WindowFrontEnd front_end(session, watch);
    machine.set_rendering(true);
    const int code = machine.run(program_main, front_end);
    front_end.stop_listening();
    watch.finish(machine);
    if (front_end.closed()) return window_closed_exit_code;
    // A run stopped at its time limit was not the program's own end: nothing to linger over.
    if (watch.stopped()) return code;
    session.show(machine.settle_frame());
    session.linger();
    return code;
}

int run_windowed(sim::Machine& machine, void (*program_main)(), const WindowOptions& options,
                 RunWatch& watch)
{
    quiet_host_libraries(options.title);
    std::string error;
    auto session = WindowSession::open(options, error);
    if (!session) {
        std::fprintf(stderr,
                     "%s: no display to open a window on (%s)\n"
                     "Run it with --headless to go without a window.\n",
                     options.title.c_str(), error.c_str());
        return no_display_exit_code;
    }
    return run_in_window(machine, program_main, *session, watch);
}

}  // namespace host
