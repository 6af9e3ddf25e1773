#include "window/title.h"

namespace host {

std::string WindowTitle::text(nanoseconds now) const
{
    std::string title = program_;
    if (finished_) {
        title += " - finished - press a key";
    } else if (paused_) {
        title += " - paused";
    }
    if (!note_.empty() && now < note_until_) title += " - " + note_;
    return title;
}

}  // namespace host
