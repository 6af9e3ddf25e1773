#include <gtest/gtest.h>

#include "sim/rom_font.h"
#include "vga_rig.h"

namespace sim::test {
namespace {

void expect_registers(const Vga& vga, const RegisterSet& set)
{
    EXPECT_EQ(vga.misc_output(), set.misc);
    for (std::uint8_t i = 0; i < set.sequencer.size(); ++i)
        EXPECT_EQ(vga.sequencer(i), set.sequencer[i]);
    for (std::uint8_t i = 0; i < set.crtc.size(); ++i) EXPECT_EQ(vga.crtc(i), set.crtc[i]) << +i;
    for (std::uint8_t i = 0; i < set.graphics.size(); ++i)
        EXPECT_EQ(vga.graphics(i), set.graphics[i]);
    for (std::uint8_t i = 0; i < set.attribute.size(); ++i) {
        EXPECT_EQ(vga.attribute(i), set.attribute[i]) << +i;
    }
}

TEST(VideoBios, Mode13hLoadsRegistersPaletteAndClearsAllPlanes)
{
    VgaRig rig;
    for (int p = 0; p < 4; ++p) rig.vga.set_plane_byte(p, 0xFFFF, 0x5A);
    rig.vga.set_plane_byte(2, 0x1234, 0x5A);
    rig.bios.set_mode(0x13);
    expect_registers(rig.vga, mode13h_registers);
    EXPECT_EQ(mode13h_registers.crtc[0x09], 0x41);  // the transcription itself, spot-checked
    EXPECT_EQ(mode13h_registers.sequencer[4], 0x0E);
    EXPECT_EQ(rig.in(0x3C6), 0xFF);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(rig.vga.plane_byte(p, 0xFFFF), 0) << p;
    EXPECT_EQ(rig.vga.plane_byte(2, 0x1234), 0);
    EXPECT_EQ(rig.vga.dac_entry(0), (DacEntry{0, 0, 0}));
    EXPECT_EQ(rig.vga.dac_entry(6), (DacEntry{42, 21, 0}));
    EXPECT_EQ(rig.vga.dac_entry(15), (DacEntry{63, 63, 63}));
    EXPECT_EQ(rig.vga.dac_entry(31), (DacEntry{63, 63, 63}));
    EXPECT_EQ(rig.vga.dac_entry(32), (DacEntry{0, 0, 63}));
    EXPECT_EQ(rig.vga.dac_entry(248), (DacEntry{0, 0, 0}));
    EXPECT_EQ(rig.memory.read8(0x449), 0x13);
    EXPECT_EQ(rig.memory.read16(0x44A), 40);
    EXPECT_EQ(rig.memory.read8(0x485), 8);
}

TEST(VideoBios, Mode03hFillsBlanksLoadsFontAndTextColours)
{
    VgaRig rig;
    rig.bios.set_mode(0x13);
    rig.bios.set_mode(0x03);
    expect_registers(rig.vga, mode03h_registers);
    EXPECT_EQ(rig.memory.read16(0xB8000), 0x0720);
    EXPECT_EQ(rig.memory.read16(0xB8000 + 2 * 1999), 0x0720);
    // Every page of the 32 KB window is blank, and nothing past it is touched.
    EXPECT_EQ(rig.memory.read16(0xB8000 + 0x7FFE), 0x0720);
    EXPECT_EQ(rig.vga.plane_byte(0, 0x8000), 0x00);
    EXPECT_EQ(rig.vga.plane_byte(1, 0x8000), 0x00);
    for (int row = 0; row < 32; ++row) {
        EXPECT_EQ(rig.vga.plane_byte(2, static_cast<std::uint16_t>(219 * 32 + row)),
                  row < 16 ? 0xFF : 0x00);
    }
    EXPECT_EQ(rig.vga.plane_byte(2, 'A' * 32 + 5), rom_font['A' * 16 + 5]);
    EXPECT_EQ(rig.vga.attribute(6), 0x14);
    EXPECT_EQ(rig.vga.dac_entry(0x14), (DacEntry{42, 21, 0}));
    EXPECT_EQ(rig.vga.dac_entry(0x3F), (DacEntry{63, 63, 63}));
    EXPECT_EQ(rig.vga.dac_entry(0x40), (DacEntry{0, 0, 0}));
    struct Field {
        std::uint32_t address;
        int size;
        std::uint16_t value;
    };
    const Field bda[] = {{0x449, 1, 0x03}, {0x44A, 2, 80},    {0x44C, 2, 0x1000}, {0x450, 2, 0},
                         {0x462, 1, 0},    {0x463, 2, 0x3D4}, {0x484, 1, 24},     {0x485, 2, 16}};
    for (const Field& f : bda) {
        EXPECT_EQ(f.size == 1 ? rig.memory.read8(f.address) : rig.memory.read16(f.address), f.value)
            << std::hex << f.address;
    }
}

// Every byte of the four planes after a text mode set over a pattern: the blanks and the font go
// where they belong and not a byte further.
TEST(VideoBios, Mode03hWritesTheTextAndFontPlanesAndNothingElse)
{
    VgaRig rig;
    rig.vga.fill_planes(0x5A);
    rig.bios.set_mode(0x03);
    auto expected = [](int plane, std::uint32_t a) -> std::uint8_t {
        if (plane == 0 && a < 0x8000) return ' ';
        if (plane == 1 && a < 0x8000) return 0x07;
        if (plane == 2 && a < 256 * 32) return a % 32 < 16 ? rom_font[a / 32 * 16 + a % 32] : 0;
        return 0x5A;
    };
    int wrong = 0;
    for (int plane = 0; plane < 4; ++plane) {
        for (std::uint32_t a = 0; a < 0x10000; ++a) {
            const std::uint8_t byte = rig.vga.plane_byte(plane, static_cast<std::uint16_t>(a));
            if (byte != expected(plane, a) && ++wrong <= 5)
                ADD_FAILURE() << "plane " << plane << " byte " << std::hex << a << ": " << +byte;
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(VideoBios, ModeBitSevenKeepsMemoryAndOtherModesAreIgnored)
{
    VgaRig rig;
    rig.bios.set_mode(0x13);
    rig.vga.write_memory(7, 9);
    rig.bios.set_mode(0x93);
    EXPECT_EQ(rig.vga.read_memory(7), 9);
    EXPECT_EQ(rig.memory.read8(0x449), 0x13);
    rig.bios.set_mode(0x12);
    EXPECT_EQ(rig.memory.read8(0x449), 0x13);
    EXPECT_EQ(rig.vga.sequencer(4), 0x0E);
}

TEST(VideoBios, CursorGoesToDataAreaAndCrtcAttributeReadsUnderIt)
{
    VgaRig rig;
    rig.bios.set_mode(0x03);
    rig.memory.write8(0xB8000 + 2 * (80 * 3 + 7) + 1, 0x9E);
    rig.bios.set_cursor(3, 7);
    EXPECT_EQ(rig.bios.cursor().row, 3);
    EXPECT_EQ(rig.bios.cursor().column, 7);
    EXPECT_EQ(rig.memory.read16(0x450), 0x0307);
    EXPECT_EQ(rig.vga.crtc(0x0E) << 8 | rig.vga.crtc(0x0F), 80 * 3 + 7);
    EXPECT_EQ(rig.bios.read_attribute(), 0x9E);
    rig.bios.set_mode(0x03);
    EXPECT_EQ(rig.bios.cursor().row, 0);
    EXPECT_EQ(rig.bios.read_attribute(), 0x07);
}

TEST(VideoBios, FontPointerReachesTheRomCharacterSet)
{
    VgaRig rig;
    const far_ptr font = rig.bios.font(0x06);
    EXPECT_GE(font.segment, 0xC000);
    const std::uint32_t base = Memory::linear(font);
    for (int i = 0; i < rom_font_characters * rom_font_height; ++i) {
        ASSERT_EQ(rig.memory.read8(base + static_cast<std::uint32_t>(i)),
                  rom_font[static_cast<std::size_t>(i)]);
    }
    for (int row = 0; row < 16; ++row) {
        EXPECT_EQ(rig.memory.read8(base + 219 * 16 + static_cast<std::uint32_t>(row)), 0xFF);
        EXPECT_EQ(rig.memory.read8(base + static_cast<std::uint32_t>(row)), 0x00);
        EXPECT_EQ(rig.memory.read8(base + 32 * 16 + static_cast<std::uint32_t>(row)), 0x00);
    }
    rig.memory.write8(base + 'A' * 16, 0x00);  // ROM
    EXPECT_EQ(rig.memory.read8(base + 'A' * 16), rom_font['A' * 16]);
}

}  // namespace
}  // namespace sim::test
