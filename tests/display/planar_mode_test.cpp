#include "display/planar_mode.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/retrace.h"
#include "pc/pc.h"
#include "sim/machine.h"
#include "sim/vga.h"

namespace {

struct access {
    std::uint16_t port;
    std::uint16_t value;
    bool write;
    bool wide;
    bool operator==(const access&) const = default;
};

std::vector<access> program_accesses(const std::vector<sim::PortAccess>& log)
{
    std::vector<access> result;
    for (const sim::PortAccess& a : log) {
        result.push_back({a.port, a.write ? a.value : std::uint16_t{0}, a.write, a.wide});
    }
    return result;
}

class PlanarMode : public ::testing::Test {
protected:
    sim::Machine m;
};

TEST_F(PlanarMode, SetUpProgramsTheUnchainedModeRegisterByRegister)
{
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    set_planar_mode();
    m.set_port_log(nullptr);

    std::vector<access> seen = program_accesses(log);
    const std::uint8_t retrace_end = m.vga().crtc(0x11);
    const std::vector<access> expected = {
        {0x3C4, 0x0604, true, true},       {0x3C4, 0x0100, true, true}, {0x3C2, 0xE3, true, false},
        {0x3C4, 0x0300, true, true},       {0x3D4, 0x11, true, false},  {0x3D5, 0, false, false},
        {0x3D5, retrace_end, true, false}, {0x3D4, 0x0014, true, true}, {0x3D4, 0xE317, true, true},
    };
    // Whatever the mode set of the BIOS did comes first.
    ASSERT_GE(seen.size(), expected.size());
    seen.erase(seen.begin(), seen.end() - static_cast<std::ptrdiff_t>(expected.size()));
    EXPECT_EQ(seen, expected);

    EXPECT_EQ(m.vga().sequencer(0x04), 0x06);
    EXPECT_EQ(m.vga().sequencer(0x00), 0x03);
    EXPECT_EQ(m.vga().sequencer(0x02), 0x0F);
    EXPECT_EQ(m.vga().misc_output(), 0xE3);
    EXPECT_EQ(retrace_end & 0x80, 0);
    EXPECT_EQ(m.vga().crtc(0x14), 0x00);
    EXPECT_EQ(m.vga().crtc(0x17), 0xE3);
}

TEST_F(PlanarMode, ClearingBit7OfRetraceEndKeepsItsOtherBits)
{
    video_set_mode(0x13);
    const std::uint8_t before = m.vga().crtc(0x11);
    set_planar_mode();
    EXPECT_EQ(m.vga().crtc(0x11), before & 0x7F);
}

TEST_F(PlanarMode, LineOffsetGoesToCrtc13hAsTwoByteWrites)
{
    set_planar_mode();
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    set_line_offset(80);
    m.set_port_log(nullptr);
    const std::vector<access> expected = {{0x3D4, 0x13, true, false}, {0x3D5, 80, true, false}};
    EXPECT_EQ(program_accesses(log), expected);
    EXPECT_EQ(m.vga().crtc(0x13), 80);
}

struct pan_case {
    std::uint16_t x, y, start;
    std::uint8_t pel;
};

TEST_F(PlanarMode, PanSetsStartAddressAndPelPanning)
{
    set_planar_mode();
    set_line_offset(80);
    const pan_case cases[] = {
        {0, 0, 0, 0},   {3, 0, 0, 6},    {6, 0, 1, 4},       {321, 0, 80, 2},
        {0, 1, 160, 0}, {320, 0, 80, 0}, {1, 409, 65440, 2},
    };
    for (const pan_case& c : cases) {
        pan_to(c.x, c.y);
        const std::uint16_t start =
            static_cast<std::uint16_t>(m.vga().crtc(0x0C) << 8 | m.vga().crtc(0x0D));
        EXPECT_EQ(start, c.start) << c.x << "," << c.y;
        EXPECT_EQ(m.vga().attribute(0x13), c.pel) << c.x << "," << c.y;
    }
}

TEST_F(PlanarMode, PanWritesTheStartBeforeTheRetraceAndThePanningAtItsStart)
{
    set_planar_mode();
    set_line_offset(80);
    wait_vertical_retrace();
    const sim::picoseconds retrace = m.vga().next_retrace_start(m.now());
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    pan_to(321, 0);
    m.set_port_log(nullptr);

    ASSERT_GE(log.size(), 8u);
    const std::vector<access> start_writes = {{0x3D4, 0x0C, true, false},
                                              {0x3D5, 0x00, true, false},
                                              {0x3D4, 0x0D, true, false},
                                              {0x3D5, 80, true, false},
                                              {0x3DA, 0, false, false}};
    const std::vector<access> head = program_accesses({log.begin(), log.begin() + 5});
    EXPECT_EQ(head, start_writes);
    for (std::size_t i = 5; i + 3 < log.size(); ++i) {
        EXPECT_EQ(log[i].port, 0x3DA);
        EXPECT_FALSE(log[i].write);
    }
    const std::vector<access> tail = program_accesses({log.end() - 3, log.end()});
    const std::vector<access> panning = {
        {0x3C0, 0x13, true, false}, {0x3C0, 0x02, true, false}, {0x3C0, 0x20, true, false}};
    EXPECT_EQ(tail, panning);
    EXPECT_LT(log[3].time, retrace);
    EXPECT_GE(log[log.size() - 3].time, retrace);
    EXPECT_LE(log[log.size() - 3].time, retrace + 3 * sim::port_access_cost);
    EXPECT_EQ(m.vga().attribute(0x13), 2);
}

std::uint8_t plane_of(int x)
{
    return static_cast<std::uint8_t>(x % 4);
}

struct pixel_case {
    std::int16_t page;
    std::uint16_t x, y;
    int plane;
    std::uint16_t offset;
};

TEST_F(PlanarMode, PutPixelPlacesBothPagesOnTheVirtualScreen)
{
    set_planar_mode();
    const pixel_case cases[] = {
        {0, 0, 0, 0, 0},         {0, 319, 199, 3, 31919}, {0, 639, 0, 3, 159},
        {1, 70, 10, 2, 81},      {1, 0, 9, 0, 65440},     {1, 383, 9, 3, 65440 + 95},
        {1, 367, 165, 3, 24955},
    };
    std::uint8_t colour = 1;
    for (const pixel_case& c : cases) {
        put_pixel(c.page, c.x, c.y, colour, 80);
        EXPECT_EQ(m.vga().plane_byte(c.plane, c.offset), colour)
            << c.page << ":" << c.x << "," << c.y;
        for (int other = 0; other < 4; ++other) {
            if (other != c.plane) {
                EXPECT_EQ(m.vga().plane_byte(other, c.offset), 0);
            }
        }
        EXPECT_EQ(m.vga().sequencer(0x02), 1 << plane_of(c.x));
        ++colour;
    }
}

TEST_F(PlanarMode, PutPixelProgramsTheMapMaskWithByteWritesEveryTime)
{
    set_planar_mode();
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    put_pixel(0, 5, 0, 9, 80);
    put_pixel(0, 5, 1, 9, 80);
    m.set_port_log(nullptr);
    const std::vector<access> expected = {{0x3C4, 0x02, true, false},
                                          {0x3C5, 0x02, true, false},
                                          {0x3C4, 0x02, true, false},
                                          {0x3C5, 0x02, true, false}};
    EXPECT_EQ(program_accesses(log), expected);
}

TEST_F(PlanarMode, ClearVideoZeroesAllPlanesBelow64000AndNothingAbove)
{
    set_planar_mode();
    for (int plane = 0; plane < 4; ++plane) {
        for (std::uint32_t offset = 0; offset < 0x10000; offset += 97) {
            m.vga().set_plane_byte(plane, static_cast<std::uint16_t>(offset), 0x5A);
        }
        m.vga().set_plane_byte(plane, 63999, 0x5A);
        m.vga().set_plane_byte(plane, 64000, 0x5A);
        m.vga().set_plane_byte(plane, 65535, 0x5A);
    }
    put_pixel(0, 5, 0, 7, 80);
    ASSERT_EQ(m.vga().sequencer(0x02), 0x02);
    clear_video();
    EXPECT_EQ(m.vga().sequencer(0x02), 0x0F);
    for (int plane = 0; plane < 4; ++plane) {
        for (std::uint32_t offset = 0; offset < 64000; ++offset) {
            ASSERT_EQ(m.vga().plane_byte(plane, static_cast<std::uint16_t>(offset)), 0)
                << plane << ":" << offset;
        }
        EXPECT_EQ(m.vga().plane_byte(plane, 64000), 0x5A);
        EXPECT_EQ(m.vga().plane_byte(plane, 65535), 0x5A);
        for (std::uint32_t offset = 64000; offset < 0x10000; ++offset) {
            if (offset % 97 == 0) {
                EXPECT_EQ(m.vga().plane_byte(plane, static_cast<std::uint16_t>(offset)), 0x5A);
            }
        }
    }
}

}  // namespace
