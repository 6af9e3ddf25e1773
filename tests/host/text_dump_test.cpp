#include "host/text_dump.h"

#include <gtest/gtest.h>

#include "pc/pc.h"
#include "sim/machine.h"
#include "sim/vga.h"

namespace {

TEST(TextDump, GivesTwentyFiveLinesInUtf8WithoutTrailingBlanks)
{
    sim::Machine m({true, ".", "IDLEDRIFT"});
    const std::uint8_t row[] = {0xDB, 0x84, 0x01, 'x', ' ', 0x00};
    for (std::uint16_t i = 0; i < sizeof row; ++i)
        far_poke8(0xB800, static_cast<std::uint16_t>(160 * 3 + 2 * i), row[i]);
    far_poke8(0xB800, 2 * (80 * 24 + 79), '!');  // the last cell of the screen
    const std::string dump = host::dump_text_screen(m.vga());
    std::string expected = "C:\\>IDLEDRIFT\n\n\n\u2588\u00E4\u263Ax\n";
    for (int line = 4; line < 24; ++line) expected += "\n";
    expected += std::string(79, ' ') + "!\n";
    EXPECT_EQ(dump, expected);
}

}  // namespace
