#include "window/session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "window/host_libraries.h"
#include "window/screenshot.h"

namespace host {
namespace {

// About 70.09 Hz until two frames have come.
constexpr sim::picoseconds default_sim_period = 14'268'000'000;
constexpr nanoseconds least_work = ns_per_ms / 2;
constexpr int linger_poll_ms = 250;

nanoseconds wall_now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void sleep_until(nanoseconds wall)
{
    std::this_thread::sleep_until(
        std::chrono::steady_clock::time_point(std::chrono::nanoseconds(wall)));
}

bool is_alt_enter(const SDL_KeyboardEvent& key)
{
    const bool enter =
        key.keysym.scancode == SDL_SCANCODE_RETURN || key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    return enter && (key.keysym.mod & KMOD_ALT) != 0 && (key.keysym.mod & KMOD_CTRL) == 0;
}

bool is_screenshot_key(const SDL_KeyboardEvent& key)
{
    return key.keysym.scancode == SDL_SCANCODE_F12 && (key.keysym.mod & KMOD_CTRL) != 0 &&
           (key.keysym.mod & (KMOD_ALT | KMOD_SHIFT)) == 0;
}

}  // namespace

std::unique_ptr<WindowSession> WindowSession::open(const WindowOptions& options, std::string& error)
{
    auto display = WindowDisplay::open(options, error);
    if (!display) return nullptr;
    watch_x11_window(display->window());
    SDL_StartTextInput();
    auto audio = AudioOutput::open(options.volume);
    if (!audio)
        std::fprintf(stderr, "%s: no sound device: the run goes on silent\n",
                     options.title.c_str());
    return std::unique_ptr<WindowSession>(
        new WindowSession(std::move(display), std::move(audio), options.title));
}

WindowSession::WindowSession(std::unique_ptr<WindowDisplay> display,
                             std::unique_ptr<AudioOutput> audio, const std::string& program)
    : display_(std::move(display)),
      audio_(std::move(audio)),
      schedule_(display_->refresh_period()),
      log_(TimingLog::from_environment()),
      program_(program),
      title_(program),
      title_on_show_(program)
{
}

bool WindowSession::window_lost()
{
    if (!x11_window_lost()) return false;
    if (!lost_said_) {
        std::fprintf(stderr,
                     "%s: the window was destroyed by another program: the run ends as closed\n",
                     program_.c_str());
    }
    lost_said_ = true;
    return true;
}

void WindowSession::update_title()
{
    std::string title = title_.text(wall_now());
    if (title == title_on_show_) return;
    SDL_SetWindowTitle(display_->window(), title.c_str());
    title_on_show_ = std::move(title);
}

WindowSession::~WindowSession()
{
    if (audio_) log_.audio(audio_->latency(), audio_->underruns());
}

nanoseconds WindowSession::frame_period() const
{
    return (sim_period_ > 0 ? sim_period_ : default_sim_period) / 1000;
}

void WindowSession::pace(sim::picoseconds now)
{
    const nanoseconds arrived = wall_now();
    if (handed_back_ != 0) {
        // A peak that fades: one slow frame raises it at once, then it sinks back slowly.
        work_ = std::max(arrived - handed_back_, work_ - work_ / 64);
    }
    if (last_sim_ >= 0 && now > last_sim_) sim_period_ = now - last_sim_;
    last_sim_ = now;
    const WallPacer::Step step = pacer_.step(now, arrived);
    if (step.resynced) log_.resync(now, arrived);
    if (step.wait > 0) sleep_until(step.due);
    released_ = wall_now();
}

HostInput WindowSession::take_input()
{
    HostInput input;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) handle(event, input);
    if (window_lost()) input.closed = true;
    update_title();
    keys_.end_of_batch();
    input.keys = keys_.take_keys();
    return input;
}

bool WindowSession::wants_frame_after(sim::picoseconds now) const
{
    if (!display_->visible()) return false;
    const nanoseconds next_due = pacer_.due(now) + frame_period();
    const nanoseconds work = std::clamp(work_, least_work, frame_period() / 2);
    return schedule_.should_present(next_due, next_due + frame_period(), work);
}

void WindowSession::present(sim::picoseconds now, const sim::Frame* frame)
{
    nanoseconds shown = -1;
    const nanoseconds work = std::clamp(work_, least_work, frame_period() / 2);
    if (frame != nullptr) display_->note(*frame);
    if (frame != nullptr && frame->width > 0 && display_->visible() &&
        schedule_.should_present(wall_now(), pacer_.due(now) + frame_period(), work)) {
        const nanoseconds started = wall_now();
        if (display_->present()) {
            shown = started;
            schedule_.presented(wall_now());
        }
    }
    log_.frame(now, released_, shown);
    handed_back_ = wall_now();
}

bool WindowSession::handle_window_key(const SDL_KeyboardEvent& key)
{
    if (is_alt_enter(key)) {
        if (key.repeat == 0) display_->toggle_fullscreen();
        return true;
    }
    if (is_screenshot_key(key)) {
        if (key.repeat == 0) take_screenshot();
        return true;
    }
    return false;
}

bool WindowSession::handle(const SDL_Event& event, HostInput& input)
{
    switch (event.type) {
        case SDL_QUIT:
            input.closed = true;
            return false;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) input.closed = true;
            if (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                display_->redraw();
            }
            if (event.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) {
                schedule_.set_refresh_period(display_->refresh_period());
            }
            return false;
        case SDL_KEYDOWN:
            if (handle_window_key(event.key)) return false;
            keys_.key_down(event.key.keysym.scancode, event.key.keysym.sym, event.key.keysym.mod);
            return event.key.repeat == 0 && !is_modifier(event.key.keysym.scancode);
        case SDL_KEYUP:
            keys_.key_up(event.key.keysym.scancode);
            return false;
        case SDL_TEXTINPUT:
            keys_.text_input(event.text.text);
            return false;
        default:
            return false;
    }
}

void WindowSession::take_screenshot()
{
    const sim::Frame& frame = display_->frame_on_show();
    if (frame.width <= 0) return;
    const SavedScreenshot saved = save_screenshot(frame, program_);
    if (!saved.error.empty()) {
        std::fprintf(stderr, "%s: %s\n", program_.c_str(), saved.error.c_str());
        title_.show_note("no screenshot", wall_now());
    } else {
        const std::string name = saved.path.lexically_normal().string();
        std::fprintf(stderr, "%s: saved the screenshot %s\n", program_.c_str(), name.c_str());
        title_.show_note("saved " + name, wall_now());
    }
    update_title();
}

void WindowSession::linger()
{
    // Keys typed before the end belong to the run, not to the final screen.
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    display_->redraw();
    title_.set_paused(false);
    title_.set_finished(true);
    update_title();
    HostInput input;
    while (!input.closed && !window_lost()) {
        SDL_Event event;
        const bool got = SDL_WaitEventTimeout(&event, linger_poll_ms) != 0;
        update_title();
        if (got && handle(event, input)) return;
    }
}

}  // namespace host
