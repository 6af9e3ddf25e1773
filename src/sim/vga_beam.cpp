// The beam: where the CRTC is at any simulated moment, derived from absolute time.
//
// Lines are counted from an anchor (the start of a line, moved only when the timing changes,
// so the beam runs on without a jump): line k starts at
//   anchor + floor(k * line_dots * 1e12 / dot_clock_hz)  picoseconds,
// stepped exactly with a remainder, so no rounding accumulates. Display starts at the start
// of each line, which is when the line is scanned out.
#include <algorithm>
#include <limits>

#include "sim/vga.h"

namespace sim {

namespace {
constexpr std::int64_t dot_clock_25mhz = 25'175'000;
constexpr std::int64_t dot_clock_28mhz = 28'322'000;
constexpr int horizontal_total_extra = 5;  // CRTC 00h counts characters minus five
constexpr int vertical_total_extra = 2;    // CRTC 06h counts lines minus two
// Stepping a line is cheaper than the division that passes many at once.
constexpr int unseen_lines_passed_at_once = 4;

__extension__ typedef __int128 int128;

// A line lasts span / clock_hz picoseconds (span: its dots times 10^12). Products of a span and
// a line number pass 64 bits after some hundred hours.
int128 line_span(picoseconds whole, std::int64_t remainder, std::int64_t clock_hz)
{
    return int128{whole} * clock_hz + remainder;
}

int ten_bits(std::uint8_t low, std::uint8_t overflow, int bit8, int bit9)
{
    return low | (((overflow >> bit8) & 1) << 8) | (((overflow >> bit9) & 1) << 9);
}
}  // namespace

void Vga::retime()
{
    Timing t;
    const int total_chars = crtc_[crtc_horizontal_total] + horizontal_total_extra;
    t.display_chars = std::min(crtc_[crtc_end_horizontal_display] + 1, total_chars);
    const std::uint8_t clocking = sequencer_[sequencer_clocking_mode];
    t.char_dots = (clocking & sequencer_eight_dot_chars) ? 8 : 9;
    const int clock_select = (misc_ & misc_clock_select) >> misc_clock_select_shift;
    t.clock_hz = clock_select == 1 ? dot_clock_28mhz : dot_clock_25mhz;
    if (clocking & sequencer_half_dot_clock) t.clock_hz /= 2;
    const std::int64_t line_dots = std::int64_t{total_chars} * t.char_dots;
    t.line_whole = line_dots * ps_per_second / t.clock_hz;
    t.line_remainder = line_dots * ps_per_second % t.clock_hz;
    t.display_end = std::int64_t{t.display_chars} * t.char_dots * ps_per_second / t.clock_hz;

    const std::uint8_t overflow = crtc_[crtc_overflow];
    t.total_lines = ten_bits(crtc_[crtc_vertical_total], overflow, 0, 5) + vertical_total_extra;
    // The vertical display end holds the last displayed line: 18Fh gives lines 0-399.
    t.display_lines =
        std::min(ten_bits(crtc_[crtc_vertical_display_end], overflow, 1, 6) + 1, t.total_lines);
    // The retrace begins on the line that the vertical retrace start names (19Ch: line 412;
    // some emulators flag it from 413) and ends on the first later line whose low four bits
    // equal the vertical retrace end's (line 414). The display-disabled bit follows display
    // enable, so the blank start (406) is not needed.
    const int retrace = ten_bits(crtc_[crtc_vertical_retrace_start], overflow, 2, 7);
    t.retrace_start = std::min(retrace, t.total_lines - 1);
    const int end_bits = crtc_[crtc_vertical_retrace_end] & crtc_retrace_end;
    t.retrace_end = t.retrace_start + ((end_bits - t.retrace_start - 1) & 0x0F) + 1;
    t.long_wait = 3 * (t.total_lines * (t.line_whole + 1));
    t.short_wait = unseen_lines_passed_at_once * t.line_whole;
    timing_ = t;
    describe_lines();

    anchor_ = line_start_;
    line_ = std::min(line_, t.total_lines - 1);
    anchor_line_ = line_;
    line_number_ = 0;
    remainder_ = 0;
    next_line_start_ = line_start_ + t.line_whole;
    display_end_at_ = line_start_ + t.display_end;
    ++retimings_;
    update_line_status();
    if (timing_listener_) timing_listener_();
}

picoseconds Vga::line_time(std::int64_t k) const
{
    return anchor_ +
           static_cast<picoseconds>(
               k * line_span(timing_.line_whole, timing_.line_remainder, timing_.clock_hz) /
               timing_.clock_hz);
}

// The last k whose start is at or before t: k * span < (t - anchor + 1) * clock_hz, in one
// division, so the cost is the same however long ago the anchor was.
std::int64_t Vga::line_index_at(picoseconds t) const
{
    if (t <= anchor_) return 0;
    const int128 bound = int128{t - anchor_ + 1} * timing_.clock_hz - 1;
    return static_cast<std::int64_t>(
        bound / line_span(timing_.line_whole, timing_.line_remainder, timing_.clock_hz));
}

picoseconds Vga::next_retrace_start(picoseconds after) const
{
    const std::int64_t total = timing_.total_lines;
    const std::int64_t k = line_index_at(after);
    const std::int64_t line = (anchor_line_ + k) % total;
    std::int64_t retrace = k + ((timing_.retrace_start - line) % total + total) % total;
    if (line_time(retrace) <= after) retrace += total;
    return line_time(retrace);
}

picoseconds Vga::next_status_change_from(picoseconds after) const
{
    // The beam's own line needs no division: its start and end are known.
    const bool this_line = after >= line_start_ && after < next_line_start_;
    const std::int64_t k = this_line ? line_number_ : line_index_at(after);
    const int total = timing_.total_lines;
    const int line = this_line ? line_ : static_cast<int>((anchor_line_ + k) % total);
    const auto start_of = [&](std::int64_t lines_on) {
        return this_line && lines_on == 1 ? next_line_start_ : line_time(k + lines_on);
    };
    if (line < timing_.display_lines) {
        const picoseconds display_end =
            this_line ? display_end_at_ : line_time(k) + timing_.display_end;
        if (after < display_end) return display_end;
        if (changes_at_next_line(line)) return start_of(1);
    }
    // Below the picture only the retrace edges and the next frame's first line change it.
    int next = total;
    if (line < timing_.retrace_start) {
        next = timing_.retrace_start;
    } else if (line < timing_.retrace_end) {
        next = std::min(timing_.retrace_end, total);
    }
    return start_of(next - line);
}

void Vga::set_rendering(bool on)
{
    rendering_wanted_ = on;
}

void Vga::advance_to(picoseconds now)
{
    if (now - next_line_start_ > timing_.long_wait) skip_ahead(now);
    if (!scanning_frame_ && now - next_line_start_ >= timing_.short_wait) pass_unseen_lines(now);
    while (now >= next_line_start_) step_line();
}

// Lines that nobody scans out only count frames and latch the start address, so the beam can
// pass them in one step; a frame that will be scanned out is begun by stepping.
void Vga::pass_unseen_lines(picoseconds now)
{
    const int total = timing_.total_lines;
    std::int64_t lines = lines_until(now);
    if (rendering_wanted_) lines = std::min<std::int64_t>(lines, total - 1 - line_);
    if (lines <= 0) return;
    frame_count_ += static_cast<std::uint64_t>((line_ + lines) / total);
    const int to_retrace = (timing_.retrace_start - line_ + total - 1) % total + 1;
    if (to_retrace <= lines) latch_start_address();
    // Line n + j starts j * whole + (remainder_ + j * line_remainder) / clock_hz after line n;
    // lines_until keeps these products inside 64 bits.
    const std::int64_t fraction = remainder_ + lines * timing_.line_remainder;
    line_number_ += lines;
    line_start_ += lines * timing_.line_whole + fraction / timing_.clock_hz;
    remainder_ = fraction % timing_.clock_hz;
    time_line();
    line_ = static_cast<int>((line_ + lines) % total);
    update_line_status();
}

// How many lines after the beam's own the one holding t starts: the largest j whose start,
// j * whole + (remainder_ + j * line_remainder) / clock_hz after this line's, is at or before
// t. Zero when that takes more than 64 bits (a wait so long that stepping or skip_ahead does).
std::int64_t Vga::lines_until(picoseconds t) const
{
    const int128 bound = int128{t - line_start_ + 1} * timing_.clock_hz - remainder_ - 1;
    if (bound > std::numeric_limits<std::int64_t>::max()) return 0;
    const auto span = static_cast<std::int64_t>(
        line_span(timing_.line_whole, timing_.line_remainder, timing_.clock_hz));
    return static_cast<std::int64_t>(bound) / span;
}

// A long wait: go straight to two frames before now, so that at most one whole frame is
// scanned out on the way (what it shows cannot have changed meanwhile).
void Vga::skip_ahead(picoseconds now)
{
    const std::int64_t total = timing_.total_lines;
    const std::int64_t k = line_index_at(now) - 2 * total;
    if (k <= line_number_) return;
    // The frames begun on the way: the line 0s after line_ up to line_ + (k - line_number_).
    frame_count_ += static_cast<std::uint64_t>((line_ + k - line_number_) / total);
    latch_start_address();
    scanning_frame_ = false;
    line_number_ = k;
    remainder_ = static_cast<std::int64_t>(int128{k} * timing_.line_remainder % timing_.clock_hz);
    line_start_ = line_time(k);
    next_line_start_ = line_time(k + 1);
    display_end_at_ = line_start_ + timing_.display_end;
    line_ = static_cast<int>((anchor_line_ + k) % total);
    update_line_status();
}

// Whether, after display enable ends on a displayed line, 3DAh can change at the next line's
// start (else not before the retrace).
bool Vga::changes_at_next_line(int line) const
{
    const bool next_shows = line + 1 < timing_.display_lines || line + 1 == timing_.total_lines;
    return next_shows || timing_.retrace_start < timing_.display_lines;
}

void Vga::describe_lines()
{
    for (int line = 0; line < timing_.total_lines; ++line) {
        std::uint8_t kind = 0;
        if (line >= timing_.display_lines) kind |= status_display_disabled;
        if (line >= timing_.retrace_start && line < timing_.retrace_end)
            kind |= status_vertical_retrace;
        if (changes_at_next_line(line)) kind |= changes_at_next_line_mark;
        if (line == 0) kind |= frame_start_mark;
        if (line == timing_.retrace_start) kind |= retrace_start_mark;
        line_kinds_[static_cast<std::size_t>(line)] = kind;
    }
}

void Vga::begin_frame_or_retrace()
{
    if (line_ == 0) begin_frame();
    if (line_ == timing_.retrace_start) begin_retrace();
}

void Vga::begin_frame()
{
    ++frame_count_;
    scanning_frame_ = rendering_wanted_;
    if (!scanning_frame_) return;
    const int width = timing_.display_chars * timing_.char_dots;
    const int height = timing_.display_lines;
    if (work_.width != width || work_.height != height) {
        work_.width = width;
        work_.height = height;
        work_.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }
    // Each row is compared with the frame before as it is scanned out, while it is at hand, so
    // that a front end redraws only what changed.
    const bool comparable = frame_.number != 0 && frame_.width == width && frame_.height == height;
    work_.compared_with = comparable ? frame_.number : 0;
    work_.changed_rows.assign(static_cast<std::size_t>(height), comparable ? 0 : 1);
    const std::uint8_t preset = crtc_[crtc_preset_row_scan];
    row_counter_ = latched_start_ + ((preset & crtc_byte_panning) >> crtc_byte_panning_shift);
    row_scan_ = preset & crtc_row_scan;
    second_scan_ = false;
}

void Vga::begin_retrace()
{
    latch_start_address();
    if (!scanning_frame_) return;
    work_.number = ++frames_completed_;
    std::swap(frame_, work_);
    scanning_frame_ = false;
}

void Vga::latch_start_address()
{
    latched_start_ = static_cast<std::uint16_t>(crtc_[crtc_start_address_high] << 8 |
                                                crtc_[crtc_start_address_low]);
}

}  // namespace sim
