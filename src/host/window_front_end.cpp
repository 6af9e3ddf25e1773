#include "host/window_front_end.h"

#include <cstdio>

#include "host/window_session.h"
#include "sim/adlib.h"
#include "sim/keyboard.h"
#include "sim/machine.h"

namespace host {
namespace {

constexpr int window_closed_exit_code = 255;
constexpr int no_display_exit_code = 2;
// Keys typed faster than the program reads them wait here, up to this many.
constexpr std::size_t most_typed_ahead = 64;

sim::ScriptedKey scripted(const PcKey& key)
{
    return sim::ScriptedKey{static_cast<std::uint16_t>(key.scan_code << 8 | key.character),
                            key.ctrl_break, 0};
}

// The card's output reaches the window's sound for as long as the run lasts.
class Listening {
public:
    Listening(sim::AdlibCard* card, AudioOutput* audio)
        : card_(audio != nullptr ? card : nullptr), audio_(audio)
    {
        if (card_ != nullptr) card_->attach(*audio_);
    }
    ~Listening()
    {
        if (card_ != nullptr) card_->detach(*audio_);
    }
    Listening(const Listening&) = delete;
    Listening& operator=(const Listening&) = delete;

private:
    sim::AdlibCard* card_;
    AudioOutput* audio_;
};

}  // namespace

void WindowFrontEnd::on_frame(sim::Machine& machine, const sim::Frame* frame)
{
    session_.pace(machine.now());
    if (sim::AdlibCard* card = machine.adlib(); card != nullptr && session_.audio() != nullptr) {
        card->flush();
        session_.audio()->deliver();
    }
    HostInput input = session_.take_input();
    if (input.closed) {
        closed_ = true;
        machine.stop(window_closed_exit_code);
    }
    for (const PcKey& key : input.keys) {
        if (typed_.size() < most_typed_ahead) typed_.push_back(key);
    }
    type_keys(machine.keyboard());
    session_.present(machine.now(), frame);
    machine.set_rendering(session_.wants_frame_after(machine.now()));
}

void WindowFrontEnd::type_keys(sim::Keyboard& keyboard)
{
    // The host's keys go through the keyboard's controller like scripted ones (int 09h takes
    // them, Ctrl-Break included), once any script of the run has been typed.
    if (typed_.empty() || !keyboard.script_done()) return;
    sim::KeyScript script;
    for (const PcKey& key : typed_) script.push_back(scripted(key));
    typed_.clear();
    keyboard.set_script(std::move(script));
}

int run_in_window(sim::Machine& machine, void (*program_main)(), WindowSession& session)
{
    int code = 0;
    WindowFrontEnd front_end(session);
    {
        Listening listening(machine.adlib(), session.audio());
        machine.set_rendering(true);
        code = machine.run(program_main, front_end);
    }
    if (front_end.closed()) return window_closed_exit_code;
    session.show(machine.settle_frame());
    session.linger();
    return code;
}

int run_windowed(sim::Machine& machine, void (*program_main)(), const WindowOptions& options)
{
    std::string error;
    auto session = WindowSession::open(options, error);
    if (!session) {
        std::fprintf(stderr,
                     "%s: no display to open a window on (%s)\n"
                     "Run it with --headless to go without a window.\n",
                     options.title.c_str(), error.c_str());
        return no_display_exit_code;
    }
    return run_in_window(machine, program_main, *session);
}

}  // namespace host
