/*
 * Drives the DAC, CRTC, attribute controller and miscellaneous output through their ports and
 * compares the result with the stored registers. What an access does often depends on those before
 * it: the DAC counts three components an entry, the attribute port alternates between index and
 * data, and CRTC register 11h can lock others. The order of port accesses in each test therefore
 * matters.
 */
#include <gtest/gtest.h>

#include "vga_rig.h"

namespace sim::test {
namespace {

TEST(VgaDac, WriteAndReadAutoIncrementInThreeSteps)
{
    VgaRig rig;
    rig.out(0x3C8, 0xFE);
    EXPECT_EQ(rig.in(0x3C7) & 3, 0x00);  // write mode
    const std::uint8_t values[] = {1, 2, 3, 4, 5, 6, 0xFF, 8, 9};
    // Nine bytes fill three entries, FEh, FFh and 00h, and leave the write index at 01h.
    for (std::uint8_t v : values) rig.out(0x3C9, v);
    EXPECT_EQ(rig.vga.dac_entry(0xFE), (DacEntry{1, 2, 3}));
    EXPECT_EQ(rig.vga.dac_entry(0xFF), (DacEntry{4, 5, 6}));
    EXPECT_EQ(rig.vga.dac_entry(0x00), (DacEntry{0x3F, 8, 9}));  // wrapped; 6 bits kept
    EXPECT_EQ(rig.in(0x3C8), 0x01);

    rig.out(0x3C7, 0xFF);
    EXPECT_EQ(rig.in(0x3C7) & 3, 0x03);  // read mode
    const std::uint8_t expected[] = {4, 5, 6, 0x3F, 8, 9};
    for (std::uint8_t v : expected) EXPECT_EQ(rig.in(0x3C9), v);
}

TEST(VgaDac, PartialWriteCommitsNothingUntilTheThirdComponent)
{
    VgaRig rig;
    rig.set_dac(5, 10, 20, 30);
    rig.out(0x3C8, 5);
    rig.out(0x3C9, 1);
    rig.out(0x3C9, 2);
    EXPECT_EQ(rig.vga.dac_entry(5), (DacEntry{10, 20, 30}));
    rig.out(0x3C8, 6);  // a new index restarts the steps
    rig.out(0x3C9, 7);
    rig.out(0x3C9, 8);
    rig.out(0x3C9, 9);
    EXPECT_EQ(rig.vga.dac_entry(6), (DacEntry{7, 8, 9}));
}

TEST(VgaCrtc, ProtectBitGuardsTimingRegistersButLineCompareBit)
{
    VgaRig rig;
    rig.vga.load_registers(mode13h_registers);  // 11h = 8Eh: protected
    rig.crtc(0x00, 0x12);
    // Only bit 4, line compare bit 8, gets through the protection, so 1Fh becomes 0Fh and not 00h.
    rig.crtc(0x07, 0x00);
    rig.crtc(0x13, 0x50);
    EXPECT_EQ(rig.vga.crtc(0x00), 0x5F);
    EXPECT_EQ(rig.vga.crtc(0x07), 0x0F);  // 1Fh with bit 4 cleared
    EXPECT_EQ(rig.vga.crtc(0x13), 0x50);

    rig.out(0x3D4, 0x11);
    // 11h stays writable while protected; masking the value read back turns 8Eh into 0Eh, clearing
    // only the protect bit.
    rig.out(0x3D5, rig.in(0x3D5) & 0x7F);
    rig.crtc(0x00, 0x12);
    EXPECT_EQ(rig.vga.crtc(0x00), 0x12);
    rig.out(0x3D4, 0x00);
    EXPECT_EQ(rig.in(0x3D5), 0x12);
}

TEST(VgaAttribute, StatusReadResetsTheFlipFlop)
{
    VgaRig rig;
    rig.vga.load_registers(mode13h_registers);
    rig.out(0x3C0, 0x13);  // index: data comes next
    // Without this read, 30h would be stored as data in register 13h.
    rig.in(0x3DA);         // back to index
    rig.out(0x3C0, 0x30);  // index 10h, picture on
    rig.out(0x3C0, 0x61);
    EXPECT_EQ(rig.vga.attribute(0x10), 0x61);
    EXPECT_EQ(rig.vga.attribute(0x13), 0x00);
    EXPECT_EQ(rig.in(0x3C0), 0x30);
    EXPECT_EQ(rig.in(0x3C1), 0x61);
}

TEST(VgaPorts, MiscReadBackAndMonochromeTwinsFloat)
{
    VgaRig rig;
    // Bit 0 set selects the colour addresses, so the 3Bxh ports are owned but read FFh.
    rig.out(0x3C2, 0xE3);
    EXPECT_EQ(rig.in(0x3CC), 0xE3);
    EXPECT_EQ(rig.vga.misc_output(), 0xE3);
    for (std::uint16_t port : {0x3B4, 0x3B5, 0x3BA}) {
        EXPECT_TRUE(Vga::owns_port(port));
        EXPECT_EQ(rig.in(port), 0xFF);
    }
    EXPECT_FALSE(Vga::owns_port(0x3D0));
    EXPECT_FALSE(Vga::owns_port(0x388));
}

}  // namespace
}  // namespace sim::test
