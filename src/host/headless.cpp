#include "host/headless.h"

#include "sim/keyboard.h"

namespace host {

void HeadlessFrontEnd::start(sim::Machine& machine)
{
    machine.set_rendering(watch_.needs_frames(machine.now()));
}

void HeadlessFrontEnd::on_frame(sim::Machine& machine, const sim::Frame* frame)
{
    watch_.on_frame(machine, frame);
    machine.set_rendering(watch_.needs_frames(machine.now()));
    // Nobody is at the keyboard: a program waiting for a key after the script would wait on,
    // and one that only polls for it would poll for ever unless a time limit ends it, or runs
    // on to the captures still asked of it.
    const sim::Keyboard& keys = machine.keyboard();
    const bool runs_on = watch_.has_time_limit() || watch_.captures_pending();
    if (keys.waiting_in_vain() || (!runs_on && keys.polling_in_vain()))
        watch_.end_run(machine, "the key script ran out while the program waited for a key");
}

}  // namespace host
