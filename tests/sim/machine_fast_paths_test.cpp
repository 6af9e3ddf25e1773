// The bus's and the VGA's fast paths against their general ones: a port the compiler knows
// (decoded as the program compiles) against the same port read from a variable; direct plane writes
// against the general addressing and write modes; the beam brought up to date only where a change
// needs it against before every access. Each run must leave the same VGA, frames, log and clock.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "pc/pc.h"
#include "sim/front_end.h"
#include "sim/machine.h"
#include "sim/memory.h"
#include "sim/vga.h"

namespace {

// Ports as constants at each call site (in an optimised build the fast dispatch).
struct KnownPorts {
    template <std::uint16_t port>
    static void out(std::uint8_t value)
    {
        port_out8(port, value);
    }
    template <std::uint16_t port>
    static std::uint8_t in()
    {
        return port_in8(port);
    }
};

// The same ports, but unknown until run time: the decoder and the general dispatch.
volatile std::uint16_t port_variable = 0;
std::uint16_t hide(std::uint16_t port)
{
    port_variable = port;
    return port_variable;
}
struct HiddenPorts {
    template <std::uint16_t port>
    static void out(std::uint8_t value)
    {
        port_out8(hide(port), value);
    }
    template <std::uint16_t port>
    static std::uint8_t in()
    {
        return port_in8(hide(port));
    }
};

// Hidden ports, with the beam brought up to now before every access, as a VGA that never lets
// it wait would have it, and stores through the memory's own decoding.
void catch_up()
{
    sim::Machine::current().vga().catch_up();
}
struct EagerPorts {
    template <std::uint16_t port>
    static void out(std::uint8_t value)
    {
        catch_up();
        port_out8(hide(port), value);
    }
    template <std::uint16_t port>
    static std::uint8_t in()
    {
        catch_up();
        return port_in8(hide(port));
    }
    static void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value)
    {
        catch_up();
        sim::Machine& m = sim::Machine::current();
        m.note_interface_call();
        m.memory().write8(sim::Memory::linear({segment, offset}), value);
    }
};
template <class Ports>
void poke(std::uint16_t segment, std::uint16_t offset, std::uint8_t value)
{
    if constexpr (requires { Ports::poke(segment, offset, value); }) {
        Ports::poke(segment, offset, value);
    } else {
        far_poke8(segment, offset, value);
    }
}

struct Outcome {
    std::vector<std::uint8_t> planes;
    std::vector<std::uint8_t> registers;
    std::vector<std::uint8_t> reads;  // what the program read back
    std::vector<sim::PortAccess> log;
    std::vector<std::uint32_t> frame;
    std::vector<std::uint64_t> counts;     // frames begun, the last one scanned out, start latched
    std::vector<std::uint64_t> delivered;  // what the front end was given, frame by frame
    sim::picoseconds end = 0;
};

std::vector<std::uint8_t> registers_of(const sim::Vga& vga)
{
    std::vector<std::uint8_t> r;
    for (std::uint8_t i = 0; i < 8; ++i) r.push_back(vga.sequencer(i));
    for (std::uint8_t i = 0; i < 16; ++i) r.push_back(vga.graphics(i));
    for (std::uint8_t i = 0; i < 0x20; ++i) r.push_back(vga.crtc(i));
    for (std::uint8_t i = 0; i < 0x20; ++i) r.push_back(vga.attribute(i));
    r.push_back(vga.misc_output());
    for (int i = 0; i < 256; ++i) {
        for (const std::uint8_t c : vga.dac_entry(i)) r.push_back(c);
    }
    return r;
}

// A program's mix of VGA work from a seed: drawing through the map mask in every memory mode
// and write mode, DAC reads and writes cut off at any step, index and data ports of every block.
template <class Ports>
void run_script(Outcome& o, sim::Machine& m, unsigned seed)
{
    m.set_port_log(&o.log);
    m.set_rendering(true);
    video_set_mode(0x13);
    std::mt19937 random(seed);
    // The VGA's window, both halves of it, and free RAM and ROM on either side.
    constexpr std::uint16_t segments[] = {0xA000, 0xB000, 0x9000, 0xC000};
    const auto byte = [&] { return static_cast<std::uint8_t>(random()); };
    for (int step = 0; step < 8000; ++step) {
        switch (random() % 24) {
            case 0:
                Ports::template out<0x3C4>(0x04);  // memory mode: chain-4, odd/even or neither
                Ports::template out<0x3C5>(static_cast<std::uint8_t>(0x02 | (random() % 3) << 2));
                break;
            case 1:
                Ports::template out<0x3CE>(static_cast<std::uint8_t>(random() % 10));
                Ports::template out<0x3CF>(random() % 4 ? 0 : byte());
                break;
            case 2:
                Ports::template out<0x3C8>(byte());
                for (unsigned c = random() % 5; c > 0; --c) Ports::template out<0x3C9>(byte());
                break;
            case 3:
                Ports::template out<0x3C7>(byte());
                for (unsigned c = random() % 5; c > 0; --c)
                    o.reads.push_back(Ports::template in<0x3C9>());
                break;
            case 4:
                Ports::template out<0x3D4>(static_cast<std::uint8_t>(0x0C + random() % 2));
                Ports::template out<0x3D5>(byte());
                break;
            case 5:
                o.reads.push_back(Ports::template in<0x3DA>());
                Ports::template out<0x3C0>(static_cast<std::uint8_t>(random() % 0x16));
                Ports::template out<0x3C0>(byte());
                Ports::template out<0x3C0>(0x20);
                break;
            case 6:
                Ports::template out<0x3C4>(static_cast<std::uint8_t>(random() % 8));
                o.reads.push_back(Ports::template in<0x3C5>());
                o.reads.push_back(Ports::template in<0x3C7>());
                o.reads.push_back(Ports::template in<0x3C8>());
                o.reads.push_back(Ports::template in<0x3CF>());
                o.reads.push_back(Ports::template in<0x3D5>());
                break;
            case 7:
                o.reads.push_back(
                    far_peek8(segments[random() % 4], static_cast<std::uint16_t>(random())));
                break;
            case 8:
                Ports::template out<0x3C6>(random() % 2 ? 0xFF : byte());
                break;
            case 9:
                if (random() % 8 == 0) m.set_rendering(random() % 2);
                break;
            case 11:  // the sound card's timer and its status, or the open bus without it
                Ports::template out<0x388>(static_cast<std::uint8_t>(0x02 + random() % 3));
                Ports::template out<0x389>(byte());
                o.reads.push_back(Ports::template in<0x388>());
                o.reads.push_back(Ports::template in<0x389>());
                break;
            case 10:  // a wait, as a key read or the BIOS's make
                m.spend(static_cast<sim::picoseconds>(random() % 20000) * sim::ps_per_us);
                break;
            default:  // a pixel, as the glyph loops put it
                Ports::template out<0x3C4>(0x02);
                Ports::template out<0x3C5>(byte());
                poke<Ports>(segments[random() % 4], static_cast<std::uint16_t>(random()), byte());
                break;
        }
    }
    m.set_port_log(nullptr);
    m.set_rendering(true);
    m.wait_until(m.vga().next_retrace_start(m.vga().next_retrace_start(m.now())));
}

// Every frame as the front end is given it: its number and what it shows.
struct FrameRecorder : sim::FrontEnd {
    std::vector<std::uint64_t>* seen = nullptr;
    void on_frame(sim::Machine&, const sim::Frame* frame) override
    {
        std::uint64_t hash = 14695981039346656037u;
        if (frame) {
            for (const std::uint32_t p : frame->pixels) hash = (hash ^ p) * 1099511628211u;
            for (const std::uint8_t r : frame->changed_rows) hash = (hash ^ r) * 1099511628211u;
        }
        seen->insert(seen->end(),
                     {frame ? frame->number : 0, frame ? frame->compared_with : 0, hash});
    }
};

std::function<void()> program;
void run_program()
{
    program();
}

template <class Ports>
Outcome drive(bool direct_writes, unsigned seed)
{
    Outcome o;
    sim::Machine m({.sound_card = seed != 3});
    m.vga().set_direct_writes(direct_writes);
    FrameRecorder recorder;
    recorder.seen = &o.delivered;
    program = [&] { run_script<Ports>(o, m, seed); };
    m.run(run_program, recorder);
    for (int p = 0; p < 4; ++p) {
        for (std::uint32_t a = 0; a < 0x10000; ++a)
            o.planes.push_back(m.vga().plane_byte(p, static_cast<std::uint16_t>(a)));
    }
    o.registers = registers_of(m.vga());
    m.vga().catch_up();
    o.frame = m.vga().frame().pixels;
    o.counts = {m.vga().frame_count(), m.vga().frame().number, m.vga().latched_start_address()};
    o.end = m.now();
    return o;
}

bool same_log(const std::vector<sim::PortAccess>& a, const std::vector<sim::PortAccess>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].time != b[i].time || a[i].port != b[i].port || a[i].value != b[i].value ||
            a[i].write != b[i].write || a[i].wide != b[i].wide)
            return false;
    }
    return true;
}

TEST(FastPaths, LeaveTheMachineAsTheGeneralPathsDo)
{
    for (const unsigned seed : {1u, 2u, 3u}) {  // 3: no sound card
        SCOPED_TRACE(seed);
        const Outcome general = drive<EagerPorts>(false, seed);
        const std::array<Outcome, 3> fast = {drive<KnownPorts>(true, seed),
                                             drive<HiddenPorts>(true, seed),
                                             drive<KnownPorts>(false, seed)};
        for (std::size_t i = 0; i < fast.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_TRUE(fast[i].planes == general.planes);
            EXPECT_EQ(fast[i].registers, general.registers);
            EXPECT_EQ(fast[i].reads, general.reads);
            EXPECT_TRUE(same_log(fast[i].log, general.log));
            EXPECT_TRUE(fast[i].frame == general.frame);
            EXPECT_EQ(fast[i].counts, general.counts);
            EXPECT_TRUE(fast[i].delivered == general.delivered);
            EXPECT_EQ(fast[i].end, general.end);
        }
    }
}

}  // namespace
