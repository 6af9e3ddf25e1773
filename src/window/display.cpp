#include "window/display.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace host {
namespace {

constexpr Uint32 frame_format = SDL_PIXELFORMAT_RGB888;  // 0x00RRGGBB
// What most displays run at, for a host that does not say (a virtual X server).
constexpr int assumed_refresh_hz = 60;

Size desktop_usable_size(int display)
{
    SDL_Rect bounds{};
    if (SDL_GetDisplayUsableBounds(display, &bounds) != 0) return Size{1024, 768};
    return Size{bounds.w, bounds.h};
}

// OpenGL drawn by the processor (llvmpipe, as under Xvfb or without a graphics driver) costs
// far more than SDL's own software renderer on the window's plain framebuffer.
bool is_software_opengl(SDL_Renderer* renderer)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strstr(info.name, "opengl") == nullptr) {
        return false;
    }
    using GetString = const unsigned char* (*)(unsigned int);
    constexpr unsigned int gl_renderer = 0x1F01;
    const auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = get_string != nullptr ? get_string(gl_renderer) : nullptr;
    if (name == nullptr) return false;
    const std::string text(reinterpret_cast<const char*>(name));
    return text.find("llvmpipe") != std::string::npos ||
           text.find("softpipe") != std::string::npos ||
           text.find("Software Rasterizer") != std::string::npos;
}

SDL_Renderer* create_renderer(SDL_Window* window)
{
    constexpr Uint32 wanted = SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, wanted);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (renderer != nullptr && SDL_GetHint(SDL_HINT_RENDER_DRIVER) == nullptr &&
        is_software_opengl(renderer)) {
        SDL_DestroyRenderer(renderer);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer =
            SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_PRESENTVSYNC);
    }
    return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, 0);
}

// Without a display SDL falls back on drivers that show nothing; only a user who asks for one
// by name gets it.
bool real_display()
{
    const std::string_view driver = SDL_GetCurrentVideoDriver();
    const bool stand_in = driver == "offscreen" || driver == "dummy" || driver == "evdev";
    return !stand_in || SDL_getenv("SDL_VIDEODRIVER") != nullptr;
}

}  // namespace

std::unique_ptr<WindowDisplay> WindowDisplay::open(const WindowOptions& options, std::string& error)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (!real_display()) {
        error = "no display found";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    const int scale =
        options.scale > 0 ? options.scale : default_scale(desktop_usable_size(0), options.aspect);
    const Size size = window_size(scale, options.aspect);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, size.width, size.height, flags);
    if (window == nullptr) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_Renderer* renderer = create_renderer(window);
    if (renderer == nullptr) {
        error = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (options.fullscreen) SDL_ShowCursor(SDL_DISABLE);
    return std::unique_ptr<WindowDisplay>(new WindowDisplay(window, renderer, options));
}

WindowDisplay::WindowDisplay(SDL_Window* window, SDL_Renderer* renderer,
                             const WindowOptions& options)
    : window_(window), renderer_(renderer), scaling_(options.scaling), aspect_(options.aspect)
{
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0 && !software_;
        if (info.max_texture_width > 0) max_texture_ = info.max_texture_width;
        if (info.max_texture_height > 0 && info.max_texture_height < max_texture_) {
            max_texture_ = info.max_texture_height;
        }
    }
    // SDL's software renderer would scale into a texture, then copy that to the window's
    // surface and all of it to the display: drawing there directly saves both copies.
    if (software_) {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface != nullptr && surface->format->format == frame_format) {
            SDL_DestroyRenderer(renderer_);
            renderer_ = nullptr;
            SDL_FillRect(surface, nullptr, 0);
            SDL_UpdateWindowSurface(window_);
            return;
        }
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

WindowDisplay::~WindowDisplay()
{
    if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
    if (frame_texture_ != nullptr) SDL_DestroyTexture(frame_texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Rect WindowDisplay::picture(Size output) const
{
    return picture_area(output, frame_size(), scaling_, aspect_);
}

bool WindowDisplay::prepare_textures(Size frame, Rect picture)
{
    if (frame_texture_ == nullptr || !(frame == frame_size_)) {
        if (frame_texture_ != nullptr) SDL_DestroyTexture(frame_texture_);
        frame_texture_ = SDL_CreateTexture(renderer_, frame_format, SDL_TEXTUREACCESS_STREAMING,
                                           frame.width, frame.height);
        if (frame_texture_ == nullptr) return false;
        SDL_SetTextureScaleMode(frame_texture_, SDL_ScaleModeNearest);
        frame_size_ = frame;
        pending_.mark_all();
    }
    const Size factors = prescale_factors(frame, Size{picture.width, picture.height}, max_texture_);
    const Size wanted{frame.width * factors.width, frame.height * factors.height};
    const bool exact = wanted.width == picture.width && wanted.height == picture.height;
    if (!targets_ || exact || scaling_ != Scaling::sharp) {
        if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
        prescaled_ = nullptr;
        return true;
    }
    if (prescaled_ == nullptr || !(wanted == prescaled_size_)) {
        if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
        prescaled_ = SDL_CreateTexture(renderer_, frame_format, SDL_TEXTUREACCESS_TARGET,
                                       wanted.width, wanted.height);
        if (prescaled_ != nullptr) SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
        prescaled_size_ = wanted;
    }
    return true;
}

// The graphics card scales: only the pending rows travel to it.
bool WindowDisplay::upload()
{
    Size output{};
    SDL_GetRendererOutputSize(renderer_, &output.width, &output.height);
    const Rect rect = picture(output);
    if (rect.width <= 0) return false;
    if (software_) return upload_scaled();
    if (!prepare_textures(frame_size(), rect)) return false;
    const int pitch = frame_->width * static_cast<int>(sizeof(std::uint32_t));
    for (const Rect& band : pending_.bands(frame_->width)) {
        const SDL_Rect target{band.x, band.y, band.width, band.height};
        const std::size_t first =
            static_cast<std::size_t>(band.y) * static_cast<std::size_t>(frame_->width);
        SDL_UpdateTexture(frame_texture_, &target, &frame_->pixels[first], pitch);
    }
    return true;
}

// SDL's software renderer on a surface of another format: the processor scales into a texture
// of the picture's size, which the renderer copies 1:1.
bool WindowDisplay::upload_scaled()
{
    Size output{};
    SDL_GetRendererOutputSize(renderer_, &output.width, &output.height);
    const Rect rect = picture(output);
    const Size size{rect.width, rect.height};
    if (frame_texture_ == nullptr || !(size == frame_size_)) {
        if (frame_texture_ != nullptr) SDL_DestroyTexture(frame_texture_);
        frame_texture_ = SDL_CreateTexture(renderer_, frame_format, SDL_TEXTUREACCESS_STREAMING,
                                           size.width, size.height);
        if (frame_texture_ == nullptr) return false;
        frame_size_ = size;
        pending_.mark_all();
    }
    if (!scaler_.matches(frame_size(), size, scaling_)) {
        scaler_ = SoftwareScaler(frame_size(), size, scaling_);
        pending_.mark_all();
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(frame_texture_, nullptr, &pixels, &pitch) != 0) return false;
    scaler_.draw(frame_->pixels.data(), pending_.all() ? nullptr : pending_.rows(),
                 static_cast<std::uint32_t*>(pixels),
                 pitch / static_cast<int>(sizeof(std::uint32_t)));
    SDL_UnlockTexture(frame_texture_);
    return true;
}

bool WindowDisplay::paint()
{
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return false;
    const Size output{surface->w, surface->h};
    const Rect rect = picture(output);
    if (rect.width <= 0) return false;
    // A new or resized surface holds nothing of the picture yet.
    if (surface != surface_ || !(output == surface_size_)) pending_.mark_all();
    surface_ = surface;
    surface_size_ = output;
    const Size size{rect.width, rect.height};
    if (!scaler_.matches(frame_size(), size, scaling_)) {
        scaler_ = SoftwareScaler(frame_size(), size, scaling_);
        pending_.mark_all();
    }
    const bool whole = pending_.all();
    if (whole) SDL_FillRect(surface, nullptr, 0);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
    const int pitch = surface->pitch / static_cast<int>(sizeof(std::uint32_t));
    std::uint32_t* origin = static_cast<std::uint32_t*>(surface->pixels) +
                            static_cast<std::ptrdiff_t>(rect.y) * pitch + rect.x;
    const std::vector<Rect>& drawn =
        scaler_.draw(frame_->pixels.data(), whole ? nullptr : pending_.rows(), origin, pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    std::vector<SDL_Rect>& updated = updated_;
    updated.clear();
    if (whole) {
        updated.push_back(SDL_Rect{0, 0, output.width, output.height});
    } else {
        for (const Rect& band : drawn)
            updated.push_back(SDL_Rect{rect.x + band.x, rect.y + band.y, band.width, band.height});
    }
    if (updated.empty()) return true;
    return SDL_UpdateWindowSurfaceRects(window_, updated.data(),
                                        static_cast<int>(updated.size())) == 0;
}

void WindowDisplay::draw()
{
    Size output{};
    SDL_GetRendererOutputSize(renderer_, &output.width, &output.height);
    const Rect rect = frame_ != nullptr ? picture(output) : Rect{};
    // Black bars only where the picture leaves room for them.
    if (frame_texture_ == nullptr || rect.width != output.width || rect.height != output.height) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    if (frame_texture_ != nullptr && rect.width > 0) {
        const SDL_Rect target{rect.x, rect.y, rect.width, rect.height};
        if (prescaled_ != nullptr) {
            SDL_SetRenderTarget(renderer_, prescaled_);
            SDL_RenderCopy(renderer_, frame_texture_, nullptr, nullptr);
            SDL_SetRenderTarget(renderer_, nullptr);
            SDL_RenderCopy(renderer_, prescaled_, nullptr, &target);
        } else {
            SDL_RenderCopy(renderer_, frame_texture_, nullptr, &target);
        }
    }
    SDL_RenderPresent(renderer_);
}

void WindowDisplay::note(const sim::Frame& frame)
{
    frame_ = &frame;
    pending_.add(frame);
}

bool WindowDisplay::present()
{
    // An unchanged picture needs no new present: the display keeps showing it.
    if (frame_ == nullptr || frame_->width <= 0 || !pending_.any()) return false;
    bool shown = false;
    if (renderer_ == nullptr) {
        shown = paint();
    } else if (upload()) {
        draw();
        shown = true;
    }
    if (shown) pending_.clear();
    return shown;
}

void WindowDisplay::redraw()
{
    pending_.mark_all();
    if (frame_ != nullptr && frame_->width > 0) {
        present();
    } else if (renderer_ != nullptr) {
        draw();
    }
}

void WindowDisplay::toggle_fullscreen()
{
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
}

bool WindowDisplay::visible() const
{
    const Uint32 flags = SDL_GetWindowFlags(window_);
    return (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) == 0;
}

nanoseconds WindowDisplay::refresh_period() const
{
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    const bool known =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0;
    return 1'000'000'000 / (known ? mode.refresh_rate : assumed_refresh_hz);
}

}  // namespace host
