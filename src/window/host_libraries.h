// The host's graphics and sound libraries kept quiet: their own diagnostics would come before
// ours or instead of them, in words a user cannot act on. What matters, the window says itself.
#pragma once

#include <SDL2/SDL.h>

#include <string>

namespace host {

// Before SDL starts: SDL's log and the ALSA library's error lines go nowhere, and a video
// driver that cannot connect here (Wayland without its runtime folder) is not tried, so that
// it prints nothing. On X, an error about the window being gone (another program destroyed
// it) marks it lost instead of ending the process with Xlib's report, and a broken connection
// to the X server ends the run as a close would, with exit code 255 and one line of our own.
// (SDL puts back the X error handler it found when it quits: it must be ours by then.)
void quiet_host_libraries(const std::string& program);
// The window whose loss counts (X errors about other resources are not ours to judge).
void watch_x11_window(SDL_Window* window);
// Whether an X request found the window gone.
bool x11_window_lost();

}  // namespace host
