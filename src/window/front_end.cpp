#include "window/front_end.h"

#include <cstdio>

#include "sim/adlib.h"
#include "sim/keyboard.h"
#include "sim/machine.h"
#include "window/host_libraries.h"
#include "window/session.h"

namespace host {
namespace {

constexpr int window_closed_exit_code = 255;
constexpr int no_display_exit_code = 2;

// Whether the program has set up any sound on the card: until then the card is silent, and
// listening (synthesising its silence) would only cost time.
bool card_in_use(const sim::AdlibCard& card)
{
    for (int reg = 0x20; reg <= 0xFF; ++reg) {
        if (card.register_value(static_cast<std::uint8_t>(reg)) != 0) return true;
    }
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
    // Typed like any front end's keys: the BIOS makes the entries, Ctrl-Break and the pause.
    for (const PcKey& key : input.keys)
        machine.keyboard().type(sim::key_word(key.scan_code, key.character), key.action);
    session_.set_paused(machine.paused());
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
