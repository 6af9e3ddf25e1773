#include <gtest/gtest.h>

#include <vector>

#include "sim/rom_font.h"
#include "vga_rig.h"

namespace sim::test {
namespace {

constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t blue = 0x0000AA;  // DAC (0, 0, 42)
constexpr std::uint32_t grey = 0xAAAAAA;

class VgaScanout : public ::testing::Test {
protected:
    void SetUp() override { rig.bios.set_mode(0x13); }
    // The planar 640-pixel-wide virtual screen.
    void set_unchained_640()
    {
        rig.out(0x3C4, 0x04);
        rig.out(0x3C5, 0x06);
        rig.crtc(0x14, 0x00);
        rig.crtc(0x17, 0xE3);
        rig.crtc(0x13, 80);
    }
    void put_virtual(int x, int y, std::uint8_t value)
    {
        rig.vga.set_plane_byte(x & 3, static_cast<std::uint16_t>(160 * y + x / 4), value);
    }
    VgaRig rig;
};

TEST_F(VgaScanout, Mode13hPixelIsTwoDotsByTwoLines)
{
    rig.vga.write_memory(0, 15);
    rig.vga.write_memory(320 * 199 + 319, 1);
    rig.vga.write_memory(320 * 10 + 5, 0x28);  // DAC 28h = (63, 0, 0)
    const Frame& f = rig.rendered_frame();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 400);
    for (int y : {0, 1}) {
        for (int x : {0, 1}) EXPECT_EQ(pixel(f, x, y), white);
    }
    EXPECT_EQ(pixel(f, 2, 0), 0u);
    EXPECT_EQ(pixel(f, 0, 2), 0u);
    EXPECT_EQ(pixel(f, 639, 399), blue);
    EXPECT_EQ(pixel(f, 11, 21), 0xFF0000u);
}

TEST_F(VgaScanout, UnchainedPannedStartShowsVirtualColumn)
{
    set_unchained_640();
    put_virtual(320, 0, 2);
    put_virtual(321, 0, 15);
    put_virtual(322, 0, 1);
    put_virtual(0, 1, 4);  // virtual column 640 of row 0
    rig.crtc(0x0C, 0);
    rig.crtc(0x0D, 80);
    rig.attribute(0x13, 2);
    const Frame& f = rig.rendered_frame();
    EXPECT_EQ(pixel(f, 0, 0), white);
    EXPECT_EQ(pixel(f, 1, 1), white);
    EXPECT_EQ(pixel(f, 2, 0), blue);
    EXPECT_EQ(pixel(f, 638, 0), 0xAA0000u);  // screen column 319 = virtual 640
}

TEST_F(VgaScanout, DisplayAddressWrapsWithinThePlanes)
{
    set_unchained_640();
    put_virtual(0, 0, 15);  // plane address 0
    rig.crtc(0x0C, 0xFF);
    rig.crtc(0x0D, 0xF0);  // 16 bytes (64 pixels) before the end of the planes
    const Frame& f = rig.rendered_frame();
    EXPECT_EQ(pixel(f, 2 * 64, 0), white);
    EXPECT_EQ(pixel(f, 2 * 64 - 1, 0), 0u);
}

TEST_F(VgaScanout, DacAndPanningChangesShowFromTheNextLine)
{
    set_unchained_640();
    put_virtual(1, 0, 15);
    put_virtual(1, 1, 15);
    const picoseconds frame = rig.start_rendered_frame();
    const auto mid_line = [&](int line) { return frame + std::llround((line + 0.5) * line_13h); };
    rig.go(mid_line(100));
    rig.set_dac(0, 63, 63, 63);
    rig.go(mid_line(200));
    rig.attribute(0x13, 2);  // one pixel left
    rig.to_retrace();
    const Frame& f = rig.vga.frame();
    EXPECT_EQ(pixel(f, 100, 100), 0u);
    EXPECT_EQ(pixel(f, 100, 101), white);
    EXPECT_EQ(pixel(f, 2, 0), white);    // virtual pixel 1 at column 1
    EXPECT_EQ(pixel(f, 2, 200), white);  // still unpanned on the line it was written
    EXPECT_EQ(pixel(f, 0, 201), white);  // virtual pixel 1 now at column 0
}

// With mode control bit 0 or 1 clear, row scan bit 0 or 1 stands in for address bit 13 or 14.
TEST_F(VgaScanout, CgaAndHerculesMappingsTakeAddressBitsFromTheRowScan)
{
    set_unchained_640();
    rig.crtc(0x09, 0x43);                      // four scan lines a row
    const std::uint8_t at[4] = {15, 1, 2, 3};  // at 0000h, 2000h, 4000h, 6000h
    for (int i = 0; i < 4; ++i)
        rig.vga.set_plane_byte(0, static_cast<std::uint16_t>(i << 13), at[i]);
    constexpr std::uint32_t green = 0x00AA00, cyan = 0x00AAAA;
    struct Case {
        std::uint8_t mode_control;
        std::uint32_t lines[4];
    };
    for (const Case& c :
         {Case{0xE3, {white, white, white, white}}, Case{0xE2, {white, blue, white, blue}},
          Case{0xE1, {white, white, green, green}}, Case{0xE0, {white, blue, green, cyan}}}) {
        rig.crtc(0x17, c.mode_control);
        const Frame& f = rig.rendered_frame();
        for (int line = 0; line < 4; ++line)
            EXPECT_EQ(pixel(f, 0, line), c.lines[line])
                << "mode control " << int{c.mode_control} << ", line " << line;
    }
}

TEST_F(VgaScanout, PictureOffShowsTheOverscanColour)
{
    rig.vga.write_memory(100, 15);
    rig.in(0x3DA);
    rig.out(0x3C0, 0x13);  // palette address source off
    const Frame& f = rig.rendered_frame();
    EXPECT_EQ(pixel(f, 200, 0), 0u);
}

TEST_F(VgaScanout, NoRenderingNoFrame)
{
    rig.to_retrace();
    rig.to_retrace();
    EXPECT_TRUE(rig.vga.frame().pixels.empty());
}

class VgaTextScanout : public ::testing::Test {
protected:
    void SetUp() override { rig.bios.set_mode(0x03); }
    void put(int row, int column, std::uint8_t code, std::uint8_t attr)
    {
        const std::uint32_t at = 0xB8000 + 2 * static_cast<std::uint32_t>(80 * row + column);
        rig.memory.write8(at, code);
        rig.memory.write8(at + 1, attr);
    }
    // A frame whose frame count has the bits of `phase` as asked (blink and cursor clocks).
    const Frame& frame_in_phase(std::uint64_t mask, std::uint64_t bits)
    {
        for (;;) {
            const Frame& f = rig.rendered_frame(line_03h);
            if ((rig.vga.frame_count() & mask) == bits) return f;
        }
    }
    static bool glyph_dot(std::uint8_t code, int row, int column)
    {
        return (rom_font[static_cast<std::size_t>(code * 16 + row)] >> (7 - column)) & 1;
    }
    VgaRig rig;
};

TEST_F(VgaTextScanout, CellsAreNineDotGlyphsInAttributeColours)
{
    put(0, 0, 'A', 0x1F);
    put(0, 1, 0xC4, 0x07);  // a line-graphics character: the ninth column repeats the eighth
    put(0, 2, '-', 0x07);   // an ordinary one: ninth column is background
    rig.bios.set_cursor(24, 79);
    const Frame& f = frame_in_phase(0, 0);
    ASSERT_EQ(f.width, 720);
    ASSERT_EQ(f.height, 400);
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 8; ++column) {
            EXPECT_EQ(pixel(f, column, row), glyph_dot('A', row, column) ? white : blue);
        }
        EXPECT_EQ(pixel(f, 8, row), blue);
        EXPECT_EQ(pixel(f, 9 + 8, row), glyph_dot(0xC4, row, 7) ? grey : 0u);
        EXPECT_EQ(pixel(f, 18 + 8, row), 0u);
    }
    EXPECT_EQ(pixel(f, 719, 399), 0u);
}

TEST_F(VgaTextScanout, BlinkHidesTheForegroundEveryOtherSixteenFrames)
{
    put(0, 0, 0xDB, 0x8F);  // blinking white block on black
    EXPECT_EQ(pixel(frame_in_phase(16, 0), 3, 3), white);
    EXPECT_EQ(pixel(frame_in_phase(16, 16), 3, 3), 0u);
}

TEST_F(VgaTextScanout, CursorBlinksOnItsScanLines)
{
    rig.bios.set_cursor(1, 2);  // attribute 07h under it
    const Frame& on = frame_in_phase(8, 0);
    const int x = 2 * 9 + 4;
    EXPECT_EQ(pixel(on, x, 16 + 12), 0u);
    EXPECT_EQ(pixel(on, x, 16 + 13), grey);
    EXPECT_EQ(pixel(on, x, 16 + 14), grey);
    EXPECT_EQ(pixel(on, x, 16 + 15), 0u);
    EXPECT_EQ(pixel(frame_in_phase(8, 8), x, 16 + 13), 0u);
}

// A front end redraws only the rows a frame marks as changed: a row must be marked whenever its
// pixels differ from the frame before, whatever changed them (memory, the DAC), and the marks
// hold only across frames rendered one after the other.
TEST_F(VgaScanout, EachFrameMarksTheRowsThatDifferFromTheFrameBefore)
{
    const auto changed = [](const Frame& f) {
        std::vector<int> rows;
        for (int y = 0; y < f.height; ++y) {
            if (f.changed_rows[static_cast<std::size_t>(y)] != 0) rows.push_back(y);
        }
        return rows;
    };
    rig.vga.write_memory(320 * 5, 15);
    const Frame& first = rig.rendered_frame();
    EXPECT_EQ(first.compared_with, 0u);  // nothing before it: every row is new
    EXPECT_EQ(changed(first).size(), 400u);
    const std::uint64_t number = first.number;

    rig.to_retrace();  // rendering stays on: the next frame follows straight on
    EXPECT_EQ(rig.vga.frame().number, number + 1);
    EXPECT_EQ(rig.vga.frame().compared_with, number);
    EXPECT_TRUE(changed(rig.vga.frame()).empty());

    rig.vga.write_memory(320 * 100 + 7, 15);  // mode 13h line 100 is scan lines 200 and 201
    rig.to_retrace();
    EXPECT_EQ(changed(rig.vga.frame()), (std::vector<int>{200, 201}));

    rig.set_dac(15, 0, 63, 0);  // colour 15 is on lines 100 and 5
    rig.to_retrace();
    EXPECT_EQ(changed(rig.vga.frame()), (std::vector<int>{10, 11, 200, 201}));
}

}  // namespace
}  // namespace sim::test
