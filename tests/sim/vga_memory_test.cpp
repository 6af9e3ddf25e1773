/*
 * Checks how a memory access through the display window is spread over the four planes under
 * chain-4, odd/even, unchained and latch-copy addressing. Each test loads a mode's register table
 * into its own rig, adjusts it through index and data port pairs, then compares what write_memory
 * and read_memory see with the raw bytes in plane_byte. No state passes between tests.
 */
#include <gtest/gtest.h>

#include "vga_rig.h"

namespace sim::test {
namespace {

constexpr std::uint32_t b8000 = 0x18000;  // window offsets from A0000h

TEST(VgaMemory, ChainFourPicksPlaneByLowBitsAtDoublewordAddress)
{
    VgaRig rig;
    rig.vga.load_registers(mode13h_registers);
    rig.out(0x3C4, 0x02);
    rig.out(0x3C5, 0x01);  // map mask is not what chooses the plane here
    // The low two bits pick the plane and are cleared in the address: 1235h goes to plane 1 at
    // 1234h, FFFFh to plane 3 at FFFCh.
    rig.vga.write_memory(0x1235, 0xAB);
    rig.vga.write_memory(0xFFFF, 0xCD);
    EXPECT_EQ(rig.vga.plane_byte(1, 0x1234), 0xAB);
    EXPECT_EQ(rig.vga.plane_byte(3, 0xFFFC), 0xCD);
    for (int p : {0, 2, 3}) EXPECT_EQ(rig.vga.plane_byte(p, 0x1234), 0x00);
    EXPECT_EQ(rig.vga.plane_byte(1, 0x1235), 0x00);
    EXPECT_EQ(rig.vga.read_memory(0x1235), 0xAB);
    EXPECT_EQ(rig.vga.read_memory(b8000), 0xFF);  // outside the 64 KB window
}

TEST(VgaMemory, OddEvenSplitsCharactersAndAttributes)
{
    VgaRig rig;
    rig.vga.load_registers(mode03h_registers);
    rig.vga.write_memory(b8000 + 4, 'A');
    rig.vga.write_memory(b8000 + 5, 0x1F);
    EXPECT_EQ(rig.vga.plane_byte(0, 4), 'A');
    EXPECT_EQ(rig.vga.plane_byte(1, 4), 0x1F);
    EXPECT_EQ(rig.vga.plane_byte(0, 5), 0x00);
    EXPECT_EQ(rig.vga.plane_byte(2, 4), 0x00);
    EXPECT_EQ(rig.vga.read_memory(b8000 + 4), 'A');
    EXPECT_EQ(rig.vga.read_memory(b8000 + 5), 0x1F);
    rig.vga.write_memory(0x0000, 0x55);  // A0000h is not mapped in text mode
    EXPECT_EQ(rig.vga.plane_byte(0, 0), 0x00);
}

TEST(VgaMemory, UnchainedUsesMapMaskForWritesAndReadMapForReads)
{
    VgaRig rig;
    rig.vga.load_registers(mode13h_registers);
    rig.out(0x3C4, 0x04);
    // Bit 3 clear turns chain-4 off, so the map mask now decides.
    rig.out(0x3C5, 0x06);
    rig.out(0x3C4, 0x02);
    // 05h is 0101b: planes 0 and 2.
    rig.out(0x3C5, 0x05);
    rig.vga.write_memory(0x1235, 0x77);
    EXPECT_EQ(rig.vga.plane_byte(0, 0x1235), 0x77);
    EXPECT_EQ(rig.vga.plane_byte(2, 0x1235), 0x77);
    EXPECT_EQ(rig.vga.plane_byte(1, 0x1235), 0x00);
    EXPECT_EQ(rig.vga.plane_byte(3, 0x1235), 0x00);
    rig.vga.set_plane_byte(3, 0x1235, 0x99);
    rig.out(0x3CE, 0x04);
    rig.out(0x3CF, 0x03);
    EXPECT_EQ(rig.vga.read_memory(0x1235), 0x99);
}

TEST(VgaMemory, WriteModeOneCopiesTheLatches)
{
    VgaRig rig;
    rig.vga.load_registers(mode13h_registers);
    rig.out(0x3C4, 0x04);
    rig.out(0x3C5, 0x06);
    for (int p = 0; p < 4; ++p) rig.vga.set_plane_byte(p, 10, static_cast<std::uint8_t>(p + 1));
    rig.out(0x3CE, 0x05);
    rig.out(0x3CF, 0x41);
    // The value is dropped; the read is needed because it fills the latches that the next write
    // stores.
    rig.vga.read_memory(10);
    rig.vga.write_memory(20, 0x00);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(rig.vga.plane_byte(p, 20), p + 1);
}

}  // namespace
}  // namespace sim::test
