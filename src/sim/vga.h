// The VGA: four 64 KB planes, the register sets, the DAC, and a beam that scans the picture out
// one line at a time as it passes, with the state in force at that moment.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "pc/vga_registers.h"
#include "sim/clock.h"
#include "sim/frame.h"
#include "sim/zeroed_array.h"

namespace sim {

struct RegisterSet;

class Vga {
public:
    explicit Vga(const Clock& clock);

    // Ports 3C0h-3CFh, 3D4h, 3D5h, 3DAh (and their 3Bxh monochrome twins, which answer FFh).
    static constexpr bool owns_port(std::uint16_t port)
    {
        return (port >= attribute_port && port <= graphics_data_port) || port == crtc_index_port ||
               port == crtc_data_port || port == input_status_1_port ||
               port == crtc_index_mono_port || port == crtc_data_mono_port ||
               port == input_status_1_mono_port;
    }
    std::uint8_t read_port(std::uint16_t port);
    void write_port(std::uint16_t port, std::uint8_t value);
    // The same, compiled into the caller: where the port is a constant, the dispatch folds away
    // and the ports of the drawing and fading loops cost a few loads and stores. A read changes
    // nothing the beam or the scan-out sees, so it needs the beam no further than it is; so do
    // the index registers, the map mask and the DAC's addresses.
    [[gnu::always_inline]] std::uint8_t read_port_inline(std::uint16_t port)
    {
        if (port == dac_data_port) return read_dac_data();
        if (port == input_status_1_port) return read_status();
        return read_other_port(port);
    }
    [[gnu::always_inline]] void write_port_inline(std::uint16_t port, std::uint8_t value)
    {
        switch (port) {
            case sequencer_index_port:
                sequencer_index_ = value;
                break;
            case sequencer_data_port:
                write_sequencer(value);
                break;
            case dac_read_index_port:
                dac_read_index_ = value;
                dac_read_step_ = 0;
                dac_reading_ = true;
                break;
            case dac_write_index_port:
                dac_write_index_ = value;
                dac_write_step_ = 0;
                dac_reading_ = false;
                break;
            case dac_data_port:
                write_dac_data(value);
                break;
            case graphics_index_port:
                graphics_index_ = value;
                break;
            case crtc_index_port:
                crtc_index_ = value;
                break;
            default:
                catch_up();
                write_other_port(port, value);
                break;
        }
    }
    // A read of 3DAh (input status 1), the hot path of every poll loop.
    std::uint8_t read_status() { return read_status_at(clock_.now); }
    // The same, for a caller that holds the clock's time already (now must be clock.now).
    std::uint8_t read_status_at(picoseconds now)
    {
        if (now >= next_line_start_) catch_up_to(now);
        attribute_data_next_ = false;  // the read resets the 3C0h flip-flop
        return now >= display_end_at_ ? line_status_ | status_display_disabled : line_status_;
    }

    // Processor access to the window A0000h-BFFFFh (offset from A0000h), through the
    // sequencer's and graphics controller's addressing (chain-4, odd/even, map mask).
    std::uint8_t read_memory(std::uint32_t offset);
    void write_memory(std::uint32_t offset, std::uint8_t value)
    {
        const std::uint32_t relative = offset - window_start_;  // wraps to far out below the start
        if (relative >= window_size_) return;
        catch_up_for_scan_out();
        const std::uint32_t address = relative & 0xFFFF;
        if (!direct_writes_) return write_addressed(address, value);
        // Unchained, write mode 0 and nothing to combine: the byte goes to the planes the map
        // mask chooses, all four lanes of the address at once.
        store_in_lanes(&memory_[4 * std::size_t{address}], direct_lanes_, value);
    }
    // Whether write_memory may take the way above where it applies (else every write goes
    // through the general addressing and write modes); on by default. For tests that compare.
    void set_direct_writes(bool on);

    // The beam. The time of the next start of vertical retrace strictly after `after`.
    picoseconds next_retrace_start(picoseconds after) const;
    // The first moment after `after` at which the display-disabled or vertical-retrace bit can
    // change (exact for the current timing), so that a poll loop can skip the reads that would
    // all read the same.
    picoseconds next_status_change(picoseconds after) const
    {
        // The edges of the beam's own line are known without arithmetic.
        if (after >= line_start_ && after < next_line_start_ && line_ < timing_.display_lines) {
            if (after < display_end_at_) return display_end_at_;
            if (status_changes_at_next_line_) return next_line_start_;
        }
        return next_status_change_from(after);
    }
    // The same, just after a read at `at` that gave `read`: the beam is on at's line, and the
    // read tells which part of it. Never later than the change, and for the timings of the
    // real modes never earlier.
    picoseconds next_status_change_after(picoseconds at, std::uint8_t read) const
    {
        if (!(read & status_display_disabled)) return display_end_at_;
        if (status_changes_at_next_line_) return next_line_start_;
        return next_status_change_from(at);
    }
    // How many times the beam's timing has been derived anew (each may move every future line).
    std::uint64_t retimings() const { return retimings_; }
    // Told after every such change, so that whoever schedules retraces can ask again.
    void on_timing_change(std::function<void()> listener)
    {
        timing_listener_ = std::move(listener);
    }
    // Brings the beam up to clock.now: latches, and scans out the lines it passed if rendering.
    // The VGA also does this itself before any change of its state.
    void catch_up()
    {
        if (clock_.now >= next_line_start_) catch_up_to(clock_.now);
    }
    // The same before a change that only the scan-out sees (memory, colours): while no frame is
    // scanned out or wanted, nothing the beam passes depends on it, and the beam can wait.
    void catch_up_for_scan_out()
    {
        if (rendering_wanted_ || scanning_frame_) catch_up();
    }
    // The last frame scanned out completely (valid after the retrace that ended it).
    const Frame& frame() const { return frame_; }
    // Whether the frames from the next one on are scanned out.
    void set_rendering(bool on);

    // Direct views, for the BIOS, the front ends and tests.
    std::uint8_t plane_byte(int plane, std::uint16_t offset) const
    {
        return memory_[4 * std::size_t{offset} + static_cast<std::size_t>(plane & 3)];
    }
    // Inline: a mode set loads the font and clears the text through this, byte by byte.
    void set_plane_byte(int plane, std::uint16_t offset, std::uint8_t value)
    {
        catch_up();
        memory_[4 * std::size_t{offset} + static_cast<std::size_t>(plane & 3)] = value;
    }
    // The same in bulk, within the planes, for a mode set's text clear and font load: values[p]
    // into each plane p of plane_mask at count offsets from offset on, and count bytes into one
    // plane.
    void fill_planes(std::uint8_t plane_mask, std::uint16_t offset, std::size_t count,
                     const std::array<std::uint8_t, 4>& values);
    void write_plane(int plane, std::uint16_t offset, const std::uint8_t* bytes, std::size_t count);
    std::uint8_t sequencer(std::uint8_t index) const;
    std::uint8_t crtc(std::uint8_t index) const;
    std::uint8_t graphics(std::uint8_t index) const;
    std::uint8_t attribute(std::uint8_t index) const;
    std::uint8_t misc_output() const;
    std::array<std::uint8_t, 3> dac_entry(int index) const;  // 6-bit red, green, blue
    // The start address latched at the last start of vertical retrace: where the frame after it
    // begins (pel panning is not latched; it takes effect from the next line).
    std::uint16_t latched_start_address() const;
    // Loads a whole register set as a mode set does (the CRTC protect bit is honoured after it).
    void load_registers(const RegisterSet& set);
    void load_dac(const std::array<std::array<std::uint8_t, 3>, 256>& table);
    void fill_planes(std::uint8_t value);  // every byte of all four planes
    // Frames begun since power-on (the blink clock of text mode).
    std::uint64_t frame_count() const { return frame_count_; }

private:
    // Beam timing, derived from the registers whenever one that shapes it changes.
    struct Timing {
        picoseconds line_whole = 0;       // whole picoseconds of one line
        std::int64_t line_remainder = 0;  // and the fraction, in 1/clock_hz
        std::int64_t clock_hz = 1;
        picoseconds display_end = 0;  // display enable ends this long into a line
        int total_lines = 1;
        int display_lines = 0;
        int retrace_start = 0;
        int retrace_end = 0;  // first line after the retrace
        int display_chars = 0;
        int char_dots = 8;
        picoseconds long_wait = 0;   // a wait this far past the next line skips ahead
        picoseconds short_wait = 0;  // and one this far, when nothing is scanned out, jumps
    };
    // What the beam does on each line of the frame: the 3DAh bits that hold for the whole line
    // and the moments that begin there, looked up as the beam steps rather than worked out.
    static constexpr std::uint8_t changes_at_next_line_mark = 0x10;
    static constexpr std::uint8_t frame_start_mark = 0x20;
    static constexpr std::uint8_t retrace_start_mark = 0x40;
    static constexpr std::uint8_t line_status_bits =
        status_display_disabled | status_vertical_retrace;
    static constexpr int max_lines = 1025;  // ten bits of vertical total, plus two

    // vga.cpp: registers
    std::uint8_t read_other_port(std::uint16_t port);  // the ports off the hot paths
    void write_other_port(std::uint16_t port, std::uint8_t value);
    void write_attribute(std::uint8_t value);
    void write_crtc(std::uint8_t value);
    void write_sequencer(std::uint8_t value)
    {
        const int index = sequencer_index_ & 7;
        if (index != sequencer_map_mask) return write_other_sequencer(index, value);
        sequencer_[sequencer_map_mask] = value;
        direct_lanes_ = plane_lanes[value & sequencer_all_planes];
    }
    void write_other_sequencer(int index, std::uint8_t value);
    void write_graphics(std::uint8_t value);
    void write_dac_data(std::uint8_t value)
    {
        // The components wait in one word: three byte stores read back as a whole would stall
        // the host's store forwarding, once an entry.
        const unsigned shift = 8 * static_cast<unsigned>(dac_write_step_);
        dac_pending_ = (dac_pending_ & ~(0xFFu << shift)) | std::uint32_t{value & 0x3Fu} << shift;
        if (++dac_write_step_ < 3) return;
        catch_up_for_scan_out();
        dac_write_step_ = 0;
        note_dac_change(dac_write_index_);
        dac_[dac_write_index_++] = {static_cast<std::uint8_t>(dac_pending_),
                                    static_cast<std::uint8_t>(dac_pending_ >> 8),
                                    static_cast<std::uint8_t>(dac_pending_ >> 16)};
    }
    std::uint8_t read_dac_data()
    {
        const std::uint8_t value = dac_[dac_read_index_][static_cast<std::size_t>(dac_read_step_)];
        if (++dac_read_step_ == 3) {
            dac_read_step_ = 0;
            ++dac_read_index_;
        }
        return value;
    }

    // vga_memory.cpp: processor addressing
    // For each set of planes, the bytes of an interleaved address that belong to them: byte p
    // of the word in memory order, as memcpy lays it out on a little-endian host.
    static constexpr std::array<std::uint32_t, 16> plane_lanes = [] {
        std::array<std::uint32_t, 16> lanes{};
        for (unsigned planes = 0; planes < 16; ++planes) {
            for (unsigned p = 0; p < 4; ++p) {
                if (planes >> p & 1) lanes[planes] |= std::uint32_t{0xFF} << (8 * p);
            }
        }
        return lanes;
    }();
    static_assert(std::endian::native == std::endian::little);
    // value into the lanes of the four plane bytes at bytes, the other lanes kept.
    static void store_in_lanes(std::uint8_t* bytes, std::uint32_t lanes, std::uint8_t value)
    {
        std::uint32_t word = 0;
        std::memcpy(&word, bytes, 4);
        word = (word & ~lanes) | (value * 0x01010101u & lanes);
        std::memcpy(bytes, &word, 4);
    }
    void update_window();
    void write_addressed(std::uint32_t address, std::uint8_t value);
    void write_planes(std::uint32_t address, unsigned planes, std::uint8_t value);
    std::uint8_t combine(int plane, std::uint8_t value) const;
    void update_write_path();

    // The beam, from the start of the next line up to now. A poll mostly crosses one line:
    // that step is inline, on the hot path of every wait for display enable.
    void catch_up_to(picoseconds now)
    {
        if (now - next_line_start_ < timing_.line_whole) {
            step_line();
        } else {
            advance_to(now);
        }
    }
    void step_line()
    {
        line_start_ = next_line_start_;
        ++line_number_;
        // Written to compile without a branch: whether it wraps follows no pattern a
        // predictor learns.
        const std::int64_t sum = remainder_ + timing_.line_remainder;
        remainder_ = sum >= timing_.clock_hz ? sum - timing_.clock_hz : sum;
        time_line();
        if (++line_ >= timing_.total_lines) line_ = 0;
        begin_line();
    }
    // The moments of the line that begins at line_start_, from its remainder.
    void time_line()
    {
        const bool carry = remainder_ + timing_.line_remainder >= timing_.clock_hz;
        next_line_start_ = line_start_ + timing_.line_whole + (carry ? 1 : 0);
        display_end_at_ = line_start_ + timing_.display_end;
    }
    void begin_line()
    {
        update_line_status();
        const std::uint8_t kind = line_kinds_[static_cast<std::size_t>(line_)];
        if (kind & (frame_start_mark | retrace_start_mark)) [[unlikely]]
            begin_frame_or_retrace();
        if (scanning_frame_ && !(kind & status_display_disabled)) [[unlikely]]
            scan_line(line_);
    }
    void update_line_status()
    {
        const std::uint8_t kind = line_kinds_[static_cast<std::size_t>(line_)];
        status_changes_at_next_line_ = kind & changes_at_next_line_mark;
        line_status_ = kind & line_status_bits;
    }

    // vga_beam.cpp: timing
    void retime();
    void advance_to(picoseconds now);
    void skip_ahead(picoseconds now);
    void pass_unseen_lines(picoseconds now);
    std::int64_t lines_until(picoseconds t) const;
    void describe_lines();
    void begin_frame_or_retrace();
    picoseconds next_status_change_from(picoseconds after) const;
    bool changes_at_next_line(int line) const;
    void begin_frame();
    void begin_retrace();
    void latch_start_address();
    picoseconds line_time(std::int64_t k) const;
    std::int64_t line_index_at(picoseconds t) const;

    // vga_scanout.cpp: rendering
    // How the address counter becomes a display address on the current row scan.
    struct Addressing {
        int shift_left = 0;        // 2: doubleword, 1: word, 0: byte
        int wrap_bit = 13;         // the counter bit that word mode moves to bit 0
        std::uint32_t keep = ~0u;  // the bits the row scan substitutions leave alone
        std::uint32_t row_bits = 0;
        std::uint16_t address(std::uint32_t counter) const
        {
            const std::uint32_t c = counter & 0xFFFF;
            std::uint32_t a = c;
            if (shift_left == 2) {
                a = c << 2 | c >> 14;
            } else if (shift_left == 1) {
                a = c << 1 | ((c >> wrap_bit) & 1);
            }
            return static_cast<std::uint16_t>((a & keep) | row_bits);
        }
        bool is_plain_bytes() const { return shift_left == 0 && keep == ~0u && row_bits == 0; }
    };
    void scan_line(int line);
    void advance_row();
    void note_row_change(int line, const std::uint32_t* row);
    Addressing addressing() const;
    int count_shift() const;
    std::uint32_t dac_rgb(int index) const;
    void scan_256(std::uint32_t* out);
    void put_pixel_pairs(std::uint32_t* out, const std::uint8_t* pixels, int count) const;
    void scan_16(std::uint32_t* out);
    void scan_text(std::uint32_t* out);
    bool colours_stale() const { return colours_dirty_ || dac_changed_low_ <= dac_changed_high_; }
    void refresh_colours();
    void refresh_all_colours();
    void refresh_changed_dac_colours();
    void refresh_text_colours();
    void note_dac_change(int index);

    const Clock& clock_;
    Frame frame_;
    Frame work_;  // the frame being scanned out

    // Plane bytes interleaved: byte a of plane p at 4 * a + p.
    ZeroedArray<std::uint8_t> memory_;
    std::array<std::uint8_t, 4> latches_{};

    std::uint8_t misc_ = 0;
    std::array<std::uint8_t, 8> sequencer_{};
    std::array<std::uint8_t, 0x40> crtc_{};
    std::array<std::uint8_t, 16> graphics_{};
    std::array<std::uint8_t, 0x20> attribute_{};
    std::uint8_t sequencer_index_ = 0;
    std::uint8_t crtc_index_ = 0;
    std::uint8_t graphics_index_ = 0;
    std::uint8_t attribute_index_ = 0;  // with the palette address source bit
    bool attribute_data_next_ = false;  // the 3C0h flip-flop
    bool plain_writes_ = true;          // write mode 0 without set/reset, rotate, logic or mask
    bool direct_writes_allowed_ = true;
    bool direct_writes_ = false;      // plain writes, neither chain-4 nor odd/even
    std::uint32_t direct_lanes_ = 0;  // the lanes of the planes the map mask chooses
    std::uint32_t window_start_ = 0;  // the processor window, from A0000h
    std::uint32_t window_size_ = 0x20000;

    std::array<std::array<std::uint8_t, 3>, 256> dac_{};
    std::uint8_t dac_mask_ = 0xFF;
    std::uint8_t dac_read_index_ = 0;
    std::uint8_t dac_write_index_ = 0;
    int dac_read_step_ = 0;
    int dac_write_step_ = 0;
    bool dac_reading_ = false;
    std::uint32_t dac_pending_ = 0;  // red, green, blue from the low byte up

    // The beam: line k after the anchor starts at anchor_ + k * whole + k * remainder / clock_hz.
    Timing timing_;
    picoseconds anchor_ = 0;
    int anchor_line_ = 0;  // the line of the frame at the anchor
    std::int64_t line_number_ = 0;
    std::int64_t remainder_ = 0;  // line_number_ * line_remainder mod clock_hz
    picoseconds line_start_ = 0;
    picoseconds next_line_start_ = 0;
    picoseconds display_end_at_ = 0;  // when display enable ends on this line
    std::uint64_t retimings_ = 0;
    std::function<void()> timing_listener_;
    int line_ = 0;                              // line of the frame the beam is on
    std::uint8_t line_status_ = 0;              // 3DAh bits that hold for the whole line
    bool status_changes_at_next_line_ = false;  // once display enable has ended on this line
    std::array<std::uint8_t, max_lines> line_kinds_{};
    std::uint16_t latched_start_ = 0;
    std::uint64_t frame_count_ = 0;
    std::uint64_t frames_completed_ = 0;  // the number of the last frame scanned out whole

    // Scan-out.
    bool rendering_wanted_ = false;
    bool scanning_frame_ = false;    // the frame in progress began with rendering on
    std::uint32_t row_counter_ = 0;  // address counter at the start of the character row
    int row_scan_ = 0;
    bool second_scan_ = false;   // of a double-scanned line
    bool colours_dirty_ = true;  // the palette registers, the mask or the whole DAC changed
    // DAC entries written since the colours were last worked out (none while low > high).
    int dac_changed_low_ = 256;
    int dac_changed_high_ = -1;
    std::array<std::uint8_t, 256> colour_entry_{};  // pixel value to the DAC entry it shows
    bool colour_entries_plain_ = false;             // every pixel value shows its own entry
    // Pixel value to its two dots, 0x00RRGGBB each: the 256-colour modes double every pixel.
    std::array<std::uint64_t, 256> colour_pairs_{};
    std::array<std::uint32_t, 16> text_rgb_{};  // attribute colour to 0x00RRGGBB
    std::vector<std::uint32_t> line_buffer_;
};

}  // namespace sim
