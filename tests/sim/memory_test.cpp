#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vga_rig.h"

namespace sim::test {
namespace {

bool in_vga_window(std::uint32_t a)
{
    return a >= 0xA0000 && a < 0xC0000;
}

// Mode 13h with the processor's window over all 128 KB from A0000h.
void open_whole_window(VgaRig& rig)
{
    rig.bios.set_mode(0x13);
    rig.out(0x3CE, 0x06);
    rig.out(0x3CF, 0x01);
}

// The BIOS's loads store every byte where it belongs, in RAM, in ROM, into the VGA's window,
// across its edges and across the wrap at 1 MB, from even and odd addresses, and nothing beside
// them.
TEST(Memory, ALoadStoresEachByteWhereItBelongs)
{
    struct Case {
        std::uint32_t address;
        std::uint32_t count;
    };
    const Case cases[] = {{0x00500, 300},   {0x00501, 7},      {0x9FF80, 0x100}, {0xA0000, 0x20},
                          {0xBFF80, 0x100}, {0xC1000, 0x1000}, {0xFFF80, 0x100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address << " + " << c.count);
        std::vector<std::uint8_t> bytes(c.count);
        for (std::uint32_t i = 0; i < c.count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
        VgaRig loaded;
        VgaRig stored;  // the same bytes as the processor stores them: ROM keeps its own
        VgaRig untouched;
        for (VgaRig* rig : {&loaded, &stored, &untouched}) open_whole_window(*rig);
        loaded.memory.load(c.address, bytes.data(), c.count);
        for (std::uint32_t i = 0; i < c.count; ++i) stored.memory.write8(c.address + i, bytes[i]);
        for (std::uint32_t i = 0; i < c.count; ++i) {
            const std::uint32_t a = (c.address + i) & 0xFFFFF;
            if (!in_vga_window(a)) {
                ASSERT_EQ(loaded.memory.read8(a), bytes[i]) << std::hex << a;
            }
        }
        for (std::uint32_t a : {c.address - 1, c.address + c.count})
            EXPECT_EQ(loaded.memory.read8(a), untouched.memory.read8(a)) << std::hex << a;
        for (std::uint32_t a = 0; a < 0x10000; ++a) {
            for (int plane = 0; plane < 4; ++plane) {
                const auto offset = static_cast<std::uint16_t>(a);
                ASSERT_EQ(loaded.vga.plane_byte(plane, offset),
                          stored.vga.plane_byte(plane, offset))
                    << std::hex << a;
            }
        }
    }
}

}  // namespace
}  // namespace sim::test
