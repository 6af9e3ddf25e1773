#include <gtest/gtest.h>

#include <utility>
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
    void sequencer(std::uint8_t index, std::uint8_t value)
    {
        rig.out(0x3C4, index);
        rig.out(0x3C5, value);
    }
    void set_start(std::uint16_t address)
    {
        rig.crtc(0x0C, static_cast<std::uint8_t>(address >> 8));
        rig.crtc(0x0D, static_cast<std::uint8_t>(address));
    }
    void unprotect_crtc() { rig.crtc(0x11, rig.vga.crtc(0x11) & 0x7F); }
    VgaRig rig;
};

constexpr std::uint32_t green = 0x00AA00, cyan = 0x00AAAA, red = 0xAA0000;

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
    EXPECT_EQ(pixel(f, 638, 0), red);  // screen column 319 = virtual 640
    EXPECT_EQ(pixel(f, 639, 0), red);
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

// Panned by a pixel, a row needs one fetch more than it has pixels for: the last column shows it,
// from the next row in mode 13h and from plane address 0 at the planes' end.
TEST_F(VgaScanout, OnePixelPanShowsTheFetchPastTheRowInTheLastColumn)
{
    rig.vga.write_memory(320, 15);  // row 1, pixel 0
    rig.attribute(0x13, 2);
    EXPECT_EQ(pixel(rig.rendered_frame(), 639, 0), white);

    set_unchained_640();
    put_virtual(0, 0, 15);
    set_start(0x10000 - 80);  // 80 fetches to the end, the 81st wraps
    const Frame& f = rig.rendered_frame();
    EXPECT_EQ(pixel(f, 638, 0), white);
    EXPECT_EQ(pixel(f, 639, 0), white);
    EXPECT_EQ(pixel(f, 637, 0), 0u);
}

// Counting by two or four shows each address for two or four character clocks (four pixels each).
TEST_F(VgaScanout, CountByTwoOrFourRepeatsEachFetch)
{
    set_unchained_640();
    rig.vga.set_plane_byte(0, 0, 15);
    rig.vga.set_plane_byte(0, 1, 1);
    struct Case {
        std::uint8_t underline, mode_control;
        std::uint32_t every_fourth_pixel[5];
    };
    for (const Case& c :
         {Case{0x00, 0xE3, {white, blue, 0, 0, 0}}, Case{0x00, 0xEB, {white, white, blue, blue, 0}},
          Case{0x20, 0xE3, {white, white, white, white, blue}}}) {
        rig.crtc(0x14, c.underline);
        rig.crtc(0x17, c.mode_control);
        const Frame& f = rig.rendered_frame();
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(pixel(f, 8 * i, 0), c.every_fourth_pixel[i])
                << "underline " << int{c.underline} << ", mode control " << int{c.mode_control}
                << ", pixel " << 4 * i;
    }
}

// Word addressing shifts the counter up a bit and brings bit 13, or with the wrap bit 15, to bit 0.
TEST_F(VgaScanout, WordModeBringsBit13Or15RoundToBit0)
{
    set_unchained_640();
    rig.vga.set_plane_byte(0, 0x4000, 15);
    rig.vga.set_plane_byte(0, 0x4001, 1);
    rig.vga.set_plane_byte(0, 0x0001, 2);
    rig.vga.set_plane_byte(0, 0x0000, 4);
    struct Case {
        std::uint8_t mode_control;
        std::uint16_t start;
        std::uint32_t shown;
    };
    for (const Case& c : {Case{0xA3, 0x2000, white}, Case{0x83, 0x2000, blue},
                          Case{0xA3, 0x8000, green}, Case{0x83, 0x8000, red}}) {
        rig.crtc(0x17, c.mode_control);
        set_start(c.start);
        EXPECT_EQ(pixel(rig.rendered_frame(), 0, 0), c.shown)
            << "mode control " << int{c.mode_control} << ", start " << c.start;
    }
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
    rig.crtc(0x09, 0x43);  // four scan lines a row
    // At 0000h, 2000h, 4000h, 6000h and the address after each.
    const std::uint8_t at[4] = {15, 1, 2, 3}, after[4] = {4, 5, 6, 7};
    const std::uint32_t shown[4] = {white, blue, green, cyan};
    const std::uint32_t shown_after[4] = {red, 0xAA00AA, 0xAA5500, grey};
    for (int i = 0; i < 4; ++i) {
        rig.vga.set_plane_byte(0, static_cast<std::uint16_t>(i << 13), at[i]);
        rig.vga.set_plane_byte(0, static_cast<std::uint16_t>(i << 13 | 1), after[i]);
    }
    struct Case {
        std::uint8_t mode_control;
        int block[4];  // of each scan line
    };
    for (const Case& c : {Case{0xE3, {0, 0, 0, 0}}, Case{0xE2, {0, 1, 0, 1}},
                          Case{0xE1, {0, 0, 2, 2}}, Case{0xE0, {0, 1, 2, 3}}}) {
        rig.crtc(0x17, c.mode_control);
        const Frame& f = rig.rendered_frame();
        for (int line = 0; line < 4; ++line) {
            const auto b = static_cast<std::size_t>(c.block[line]);
            EXPECT_EQ(pixel(f, 0, line), shown[b])
                << "mode control " << int{c.mode_control} << ", line " << line;
            EXPECT_EQ(pixel(f, 8, line), shown_after[b])
                << "mode control " << int{c.mode_control} << ", line " << line;
        }
    }
}

TEST_F(VgaScanout, PictureOffShowsTheOverscanColour)
{
    rig.vga.write_memory(100, 15);
    rig.attribute(0x11, 1);
    rig.in(0x3DA);
    rig.out(0x3C0, 0x13);  // palette address source off
    const Frame& f = rig.rendered_frame();
    EXPECT_EQ(pixel(f, 200, 0), blue);
}

// Both halves of a 256-colour pixel pass through the palette registers, and a DAC write shows on
// every pixel value mapped to its entry.
TEST_F(VgaScanout, PaletteRegistersMapBothHalvesOfA256ColourPixel)
{
    rig.vga.write_memory(1, 0x10);
    rig.vga.write_memory(2, 0xFF);
    rig.vga.write_memory(3, 0x22);
    rig.set_dac(0x22, 63, 63, 63);
    rig.set_dac(0x12, 0, 0, 42);
    rig.set_dac(0xEE, 42, 42, 42);
    rig.attribute(0x00, 0x02);
    rig.attribute(0x0F, 0x0E);
    const Frame& f = rig.rendered_frame();
    EXPECT_EQ(pixel(f, 0, 0), white);  // 00h shows 22h
    EXPECT_EQ(pixel(f, 2, 0), blue);   // 10h shows 12h
    EXPECT_EQ(pixel(f, 4, 0), grey);   // FFh shows EEh
    EXPECT_EQ(pixel(f, 6, 0), white);  // 22h shows itself

    rig.set_dac(0x22, 0, 42, 0);
    rig.set_dac(0xEE, 42, 0, 0);
    rig.to_retrace();
    const Frame& g = rig.vga.frame();
    EXPECT_EQ(pixel(g, 0, 0), green);
    EXPECT_EQ(pixel(g, 2, 0), blue);
    EXPECT_EQ(pixel(g, 4, 0), red);
    EXPECT_EQ(pixel(g, 6, 0), green);
}

// From the line compare on, the picture starts again at address 0 with a fresh row.
TEST_F(VgaScanout, LineCompareRestartsThePictureAtAddressZero)
{
    struct Case {
        const char* what;
        std::vector<std::pair<std::uint8_t, std::uint8_t>> crtc;
        int split;  // -1: none in the picture
    };
    const Case cases[] = {
        {"bit 8 from the overflow", {{0x18, 0x51}, {0x07, 0x1F}, {0x09, 0x01}}, 0x151},
        {"double-scanned rows", {{0x18, 0x51}, {0x07, 0x1F}, {0x09, 0x80}}, 0x151},
        {"bit 9 from the maximum scan line", {{0x18, 0x51}, {0x07, 0x0F}, {0x09, 0x41}}, -1},
        // 700 lines, 600 shown, retrace at 650: the compare at 211h is inside the picture.
        {"a tall frame",
         {{0x06, 0xBC}, {0x07, 0xE0}, {0x10, 0x8A}, {0x12, 0x57}, {0x18, 0x11}, {0x09, 0x41}},
         0x211},
    };
    for (const Case& c : cases) {
        rig.bios.set_mode(0x13);
        set_unchained_640();
        put_virtual(0, 0, 15);
        put_virtual(0, 1, 1);
        put_virtual(0, 50, 2);
        put_virtual(0, 51, 4);
        set_start(160 * 50);
        unprotect_crtc();
        for (const auto& [index, value] : c.crtc) rig.crtc(index, value);
        const Frame& f = rig.rendered_frame();
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pixel(f, 0, 1), green);
        EXPECT_EQ(pixel(f, 0, 2), red);
        if (c.split < 0) {
            EXPECT_EQ(pixel(f, 0, 0x151), 0u);
            continue;
        }
        ASSERT_GT(f.height, c.split + 2);
        EXPECT_EQ(pixel(f, 0, c.split - 1), 0u);
        EXPECT_EQ(pixel(f, 0, c.split), white);
        EXPECT_EQ(pixel(f, 0, c.split + 1), white);
        EXPECT_EQ(pixel(f, 0, c.split + 2), blue);
    }
}

// A mode set partway down a frame would leave a picture of neither mode: that frame is dropped,
// and the next one is whole in the new mode.
TEST_F(VgaScanout, AModeSetPartwayDownAFrameDropsThatFrame)
{
    const std::uint64_t last = rig.rendered_frame().number;
    const picoseconds line_0 =
        rig.clock.now + std::llround((total_lines - retrace_line) * line_13h);
    rig.go(line_0 + std::llround(200.5 * line_13h));
    rig.bios.set_mode(0x03);
    rig.to_retrace(line_03h);
    EXPECT_EQ(rig.vga.frame().number, last);
    EXPECT_EQ(rig.vga.frame().width, 640);
    rig.to_retrace(line_03h);
    EXPECT_EQ(rig.vga.frame().number, last + 1);
    EXPECT_EQ(rig.vga.frame().width, 720);
}

// 16 colours: each dot takes one bit of each plane; nine-dot characters add a dot of colour 0.
TEST_F(VgaScanout, SixteenColourDotsTakeABitOfEachPlane)
{
    set_unchained_640();
    rig.attribute(0x10, 0x01);  // graphics without 8-bit colour
    rig.vga.set_plane_byte(0, 0, 0x81);
    rig.vga.set_plane_byte(1, 0, 0x82);
    rig.vga.set_plane_byte(3, 0, 0x01);
    rig.vga.set_plane_byte(2, 1, 0x80);
    rig.vga.set_plane_byte(0, 1, 0x40);
    constexpr std::uint32_t light_blue = 0x5555FF;
    const std::vector<std::uint32_t> eight = {cyan, 0,    0, 0, 0, 0, green, light_blue,
                                              red,  blue, 0, 0, 0, 0, 0,     0};
    std::vector<std::uint32_t> nine = eight;
    nine.insert(nine.begin() + 8, 0u);
    struct Case {
        std::uint8_t clocking, pel;
        const std::vector<std::uint32_t>& dots;
    };
    for (const Case& c : {Case{0x01, 0, eight}, Case{0x01, 3, eight}, Case{0x00, 0, nine}}) {
        sequencer(0x01, c.clocking);
        rig.attribute(0x13, c.pel);
        const Frame& f = rig.rendered_frame();
        for (int x = 0; x + c.pel < 16; ++x)
            EXPECT_EQ(pixel(f, x, 0), c.dots[static_cast<std::size_t>(x + c.pel)])
                << "clocking " << int{c.clocking} << ", pan " << int{c.pel} << ", dot " << x;
    }
}

// Nine-dot characters in 256-colour mode give an odd width: the last dot is black, whatever the
// frame scanned into that buffer before showed there. (77 characters end on a whole fetch plus
// two pixels, 79 on one plus three.)
TEST_F(VgaScanout, AnOddWidthEndsWithABlackDot)
{
    for (const int characters : {77, 79}) {
        const int width = 9 * characters, last = width / 2 - 1;  // the last whole pixel
        for (const bool unchained : {true, false}) {
            rig.bios.set_mode(0x13);
            if (unchained) {
                set_unchained_640();
                put_virtual(last - 1, 0, 1);
                put_virtual(last, 0, 15);
            } else {
                rig.vga.write_memory(static_cast<std::uint32_t>(last - 1), 1);
                rig.vga.write_memory(static_cast<std::uint32_t>(last), 15);
            }
            sequencer(0x01, 0x00);
            unprotect_crtc();
            rig.crtc(0x01, static_cast<std::uint8_t>(characters - 1));
            rig.attribute(0x11, 4);
            rig.in(0x3DA);
            rig.out(0x3C0, 0x00);  // two frames of the overscan colour in both buffers
            rig.rendered_frame();
            rig.to_retrace();
            rig.in(0x3DA);
            rig.out(0x3C0, 0x20);
            rig.to_retrace();
            const Frame& f = rig.vga.frame();
            SCOPED_TRACE(testing::Message()
                         << characters << " characters, " << (unchained ? "unchained" : "chain-4"));
            ASSERT_EQ(f.width, width);
            EXPECT_EQ(pixel(f, 2 * last - 2, 0), blue);
            EXPECT_EQ(pixel(f, 2 * last + 1, 0), white);
            EXPECT_EQ(pixel(f, width - 1, 0), 0u);
            EXPECT_EQ(pixel(f, width - 1, 399), 0u);
        }
    }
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
    void sequencer(std::uint8_t index, std::uint8_t value)
    {
        rig.out(0x3C4, index);
        rig.out(0x3C5, value);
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
    for (const auto& [bits, shown] : {std::pair{0, white}, std::pair{16, 0u}}) {
        const Frame& f = frame_in_phase(16, static_cast<std::uint64_t>(bits));
        for (int x = 0; x < 8; ++x) EXPECT_EQ(pixel(f, x, 3), shown) << "phase " << bits;
    }
}

TEST_F(VgaTextScanout, CursorBlinksOnItsScanLines)
{
    for (const auto& [row, column] : {std::pair{1, 2}, std::pair{24, 70}}) {
        rig.bios.set_cursor(static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column));
        const Frame& on = frame_in_phase(8, 0);
        const int x = column * 9, y = row * 16;  // attribute 07h under it
        SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
        EXPECT_EQ(pixel(on, x + 4, y + 12), 0u);
        for (int dot = 0; dot < 8; ++dot) {
            EXPECT_EQ(pixel(on, x + dot, y + 13), grey);
            EXPECT_EQ(pixel(on, x + dot, y + 14), grey);
        }
        EXPECT_EQ(pixel(on, x + 4, y + 15), 0u);
        EXPECT_EQ(pixel(frame_in_phase(8, 8), x + 4, y + 13), 0u);
    }
}

// The DAC index of a text colour: its palette register, picked by the colour bits the plane enable
// lets through; colour select bits 3-2 give index bits 7-6, and bits 1-0 replace bits 5-4 when
// the mode control asks.
TEST_F(VgaTextScanout, ColourSelectAndPlaneEnableMakeTheDacIndex)
{
    struct Case {
        std::uint8_t plane_enable, mode_control, colour_select, colour, dac_index;
    };
    for (const Case& c : {Case{0x0F, 0x0C, 0x00, 1, 0x01}, Case{0x0F, 0x0C, 0x00, 0, 0x00},
                          Case{0x0E, 0x0C, 0x00, 1, 0x00}, Case{0x0F, 0x0C, 0x0D, 1, 0xC1},
                          Case{0x0F, 0x8C, 0x05, 1, 0x51}, Case{0x0F, 0x8C, 0x07, 15, 0x7F}}) {
        rig.bios.set_mode(0x03);
        put(0, 0, 0xDB, c.colour);
        rig.attribute(0x12, c.plane_enable);
        rig.attribute(0x10, c.mode_control);
        rig.attribute(0x14, c.colour_select);
        rig.set_dac(c.dac_index, 1, 2, 3);
        EXPECT_EQ(pixel(frame_in_phase(0, 0), 3, 3), 0x04080Cu)
            << "plane enable " << int{c.plane_enable} << ", mode control " << int{c.mode_control}
            << ", colour select " << int{c.colour_select} << ", colour " << int{c.colour};
    }
}

// Pel panning moves the text left by 0-7 dots; with nine-dot characters 8 is no shift and 0-7
// shift by 1-8.
TEST_F(VgaTextScanout, PelPanningShiftsTheTextLeft)
{
    put(0, 1, 0xDB, 0x0F);
    struct Case {
        std::uint8_t clocking, pel;
        int shift;
    };
    for (const Case& c : {Case{0x00, 0x08, 0}, Case{0x00, 0x00, 1}, Case{0x00, 0x03, 4},
                          Case{0x00, 0x07, 8}, Case{0x01, 0x05, 5}, Case{0x01, 0x07, 7}}) {
        sequencer(0x01, c.clocking);
        rig.attribute(0x13, c.pel);
        const Frame& f = frame_in_phase(0, 0);
        const int first = (c.clocking ? 8 : 9) - c.shift;  // column 1's first dot
        EXPECT_EQ(pixel(f, first - 1, 0), 0u)
            << "clocking " << int{c.clocking} << ", pel " << int{c.pel};
        EXPECT_EQ(pixel(f, first, 0), white)
            << "clocking " << int{c.clocking} << ", pel " << int{c.pel};
    }
}

// The character map select picks font A (attribute bit 3 set) and font B among the eight 8 KB
// blocks of plane 2.
TEST_F(VgaTextScanout, CharacterMapSelectPicksTheFontBlocks)
{
    constexpr std::uint16_t blocks[8] = {0x0000, 0x4000, 0x8000, 0xC000,
                                         0x2000, 0x6000, 0xA000, 0xE000};
    constexpr std::uint8_t code = 'A';
    for (int b = 0; b < 8; ++b) {
        rig.vga.set_plane_byte(2, static_cast<std::uint16_t>(blocks[b] + code * 32),
                               static_cast<std::uint8_t>(0x80 >> b));
    }
    struct Case {
        std::uint8_t maps, attr;
        int block;
    };
    for (const Case& c : {Case{0x00, 0x0F, 0}, Case{0x2D, 0x0F, 7}, Case{0x2D, 0x07, 1},
                          Case{0x12, 0x0F, 0}, Case{0x12, 0x07, 6}, Case{0x08, 0x0F, 2},
                          Case{0x08, 0x07, 0}, Case{0x14, 0x0F, 1}, Case{0x14, 0x07, 4}}) {
        sequencer(0x03, c.maps);
        put(0, 0, code, c.attr);
        const Frame& f = frame_in_phase(0, 0);
        for (int dot = 0; dot < 8; ++dot) {
            EXPECT_EQ(pixel(f, dot, 0) != 0, dot == c.block)
                << "map select " << int{c.maps} << ", attribute " << int{c.attr} << ", dot " << dot;
        }
    }
}

// The ninth dot repeats the eighth for the line-graphics characters C0h-DFh only.
TEST_F(VgaTextScanout, NinthDotRepeatsTheEighthOnlyForLineGraphics)
{
    struct Case {
        std::uint8_t code, glyph_row;
        bool repeated;
    };
    for (const Case& c :
         {Case{0xC0, 0xFF, true}, Case{0xDF, 0xFF, true}, Case{0xBF, 0xFF, false},
          Case{0xE0, 0xFF, false}, Case{0xC0, 0xFE, false}, Case{0xC0, 0x01, true}}) {
        rig.vga.set_plane_byte(2, static_cast<std::uint16_t>(c.code * 32), c.glyph_row);
        put(0, 0, c.code, 0x0F);
        EXPECT_EQ(pixel(frame_in_phase(0, 0), 8, 0), c.repeated ? white : 0u)
            << "code " << int{c.code} << ", glyph row " << int{c.glyph_row};
    }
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
