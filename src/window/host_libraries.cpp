#include "window/host_libraries.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <alsa/asoundlib.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace host {
namespace {

constexpr int window_closed_exit_code = 255;

// Xlib calls its handlers without a context of ours: what they need lives here.
struct X11Watch {
    std::string program;
    XID window = 0;  // 0: not known yet
    bool window_lost = false;
    XErrorHandler previous = nullptr;
};
X11Watch& x11_watch()
{
    static X11Watch watch;
    return watch;
}

void say_nothing(void*, int, SDL_LogPriority, const char*) {}

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

int on_x11_error(Display* display, XErrorEvent* error)
{
    X11Watch& watch = x11_watch();
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    if (gone && watch.window != 0 && error->resourceid == watch.window) {
        watch.window_lost = true;
        return 0;
    }
    return watch.previous != nullptr ? watch.previous(display, error) : 0;
}

int on_x11_connection_lost(Display*)
{
    // Xlib ends the process when this returns, and nothing may talk to the server any more:
    // leave at once, as a closed window does.
    const X11Watch& watch = x11_watch();
    std::fprintf(stderr, "%s: the connection to the display was lost: the run ends as closed\n",
                 watch.program.c_str());
    std::fflush(stderr);
    _exit(window_closed_exit_code);
}

// SDL tries Wayland first; without its runtime folder the Wayland library can only complain.
void skip_unreachable_wayland()
{
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr ||
        SDL_getenv("XDG_RUNTIME_DIR") != nullptr) {
        return;
    }
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string_view name = SDL_GetVideoDriver(i);
        if (name == "wayland") continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

}  // namespace

void quiet_host_libraries(const std::string& program)
{
    SDL_LogSetOutputFunction(say_nothing, nullptr);
    snd_lib_error_set_handler(ignore_alsa_error);
    skip_unreachable_wayland();
    X11Watch& watch = x11_watch();
    watch.program = program;
    watch.previous = XSetErrorHandler(on_x11_error);
    XSetIOErrorHandler(on_x11_connection_lost);
}

void watch_x11_window(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
        x11_watch().window = info.info.x11.window;
}

bool x11_window_lost()
{
    return x11_watch().window_lost;
}

}  // namespace host
