// The window and its picture: the VGA's frame shown 4:3, letterboxed, sharp at any size.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/frame.h"
#include "window/pacing.h"
#include "window/scaling.h"
#include "window/window.h"

namespace host {

class WindowDisplay {
public:
    // Opens the window; null with error set when the host has no display.
    static std::unique_ptr<WindowDisplay> open(const WindowOptions& options, std::string& error);
    ~WindowDisplay();
    WindowDisplay(const WindowDisplay&) = delete;
    WindowDisplay& operator=(const WindowDisplay&) = delete;

    // Shows frame at the display's next refresh (the present waits for it when vsync'd);
    // false when it is the picture on show already, which needs no present.
    bool show(const sim::Frame& frame);
    // Shows the last frame again (the window was uncovered or resized).
    void redraw();
    void toggle_fullscreen();
    // Not minimised or hidden: worth drawing into.
    bool visible() const;
    // The time between two refreshes of the window's display (0: unknown).
    nanoseconds refresh_period() const;
    SDL_Window* window() const { return window_; }
    // The frame on show, as the VGA put it out.
    const sim::Frame& frame_on_show() const { return shown_; }

private:
    WindowDisplay(SDL_Window* window, SDL_Renderer* renderer);
    Rect picture() const;
    bool prepare_textures(Size frame, Rect picture);
    // Puts the changed parts of the frame on show into the textures (all of it when whole),
    // scaled for the window as it is now.
    bool upload(const std::vector<Rect>& changes, bool whole);
    bool upload_scaled();
    void draw();
    // Where the processor draws: straight into the window's own pixels, only what changed.
    bool paint(const std::vector<Rect>& changes, bool whole);

    SDL_Window* window_;
    SDL_Renderer* renderer_;  // null when drawing into the window's surface
    SDL_Texture* frame_texture_ = nullptr;
    SDL_Texture* prescaled_ = nullptr;
    Size frame_size_;
    Size prescaled_size_;
    int max_texture_ = 4096;
    bool targets_ = false;
    bool software_ = false;
    SDL_Surface* surface_ = nullptr;  // the window's surface as last painted
    Size surface_size_;
    bool stale_ = true;  // the display does not show shown_ yet
    sim::Frame shown_;
};

}  // namespace host
