// The window's title tells the run's state: the program's name, whether it is paused or its
// final screen is held, and for a moment what the window just did (a screenshot saved).
#pragma once

#include <string>

#include "window/pacing.h"

namespace host {

class WindowTitle {
public:
    // How long a note stays in the title.
    static constexpr nanoseconds note_time = 3000 * ns_per_ms;

    explicit WindowTitle(std::string program) : program_(std::move(program)) {}
    void set_paused(bool paused) { paused_ = paused; }
    // The program has ended and its final screen waits for a key.
    void set_finished(bool finished) { finished_ = finished; }
    // Shows note from now for note_time.
    void show_note(std::string note, nanoseconds now)
    {
        note_ = std::move(note);
        note_until_ = now + note_time;
    }
    // The title at the moment now.
    std::string text(nanoseconds now) const;

private:
    std::string program_;
    bool paused_ = false;
    bool finished_ = false;
    std::string note_;
    nanoseconds note_until_ = 0;
};

}  // namespace host
