// The window and its picture: the VGA's frame shown at the chosen aspect and scaling,
// letterboxed, redrawn only where it changed.
#pragma once

#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/frame.h"
#include "window/frame_changes.h"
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

    // A frame the VGA completed (it stays the VGA's; the display reads it when it presents).
    void note(const sim::Frame& frame);
    // Shows the frame noted last at the display's next refresh (the present waits for it when
    // vsync'd); false when the display shows it already, which needs no present.
    bool present();
    bool show(const sim::Frame& frame)
    {
        note(frame);
        return present();
    }
    // Shows the last frame again (the window was uncovered or resized).
    void redraw();
    void toggle_fullscreen();
    // Not minimised or hidden: worth drawing into.
    bool visible() const;
    // The time between two refreshes of the window's display (0: unknown).
    nanoseconds refresh_period() const;
    SDL_Window* window() const { return window_; }
    // The frame on show, as the VGA put it out (empty before the first).
    const sim::Frame& frame_on_show() const { return frame_ != nullptr ? *frame_ : no_frame_; }

private:
    WindowDisplay(SDL_Window* window, SDL_Renderer* renderer, const WindowOptions& options);
    Size frame_size() const { return Size{frame_->width, frame_->height}; }
    Rect picture(Size output) const;
    bool prepare_textures(Size frame, Rect picture);
    // Puts the pending rows of the frame into the texture, scaled for the window as it is now.
    bool upload();
    bool upload_scaled();
    void draw();
    // Where the processor draws: straight into the window's own pixels, only what changed.
    bool paint();

    SDL_Window* window_;
    SDL_Renderer* renderer_;  // null when drawing into the window's surface
    Scaling scaling_;
    Aspect aspect_;
    SDL_Texture* frame_texture_ = nullptr;
    SDL_Texture* prescaled_ = nullptr;
    Size frame_size_;
    Size prescaled_size_;
    int max_texture_ = 4096;
    bool targets_ = false;
    bool software_ = false;
    SDL_Surface* surface_ = nullptr;  // the window's surface as last painted
    Size surface_size_;
    std::vector<SDL_Rect> updated_;  // the areas of the surface painted last
    SoftwareScaler scaler_;
    const sim::Frame* frame_ = nullptr;
    PendingRows pending_;
    sim::Frame no_frame_;
};

}  // namespace host
