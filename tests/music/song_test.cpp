#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>

#include "hsc/hsc.h"
#include "music/music.h"

namespace {

std::uint8_t cell(int row, int channel, int byte)
{
    return embedded_song[hsc_pattern_offset + row * 18 + channel * 2 + byte];
}

TEST(EmbeddedSong, IsOneModuleOfOnePattern)
{
    EXPECT_EQ(sizeof embedded_song, 2739u);
    EXPECT_EQ(hsc_pattern_offset + hsc_pattern_size, 2739);
}

TEST(EmbeddedSong, InstrumentRecords)
{
    for (int n = 0; n < 9; ++n) {
        bool any = false;
        for (int i = 0; i < 12; ++i) any |= embedded_song[n * 12 + i] != 0;
        EXPECT_TRUE(any) << "instrument " << n << " is designed";
    }
    for (int i = 9 * 12; i < 127 * 12 + 10; ++i) ASSERT_EQ(embedded_song[i], 0) << "byte " << i;
}

TEST(EmbeddedSong, OrderListPlaysPatternZeroThenStartsAgain)
{
    const std::uint8_t* order = embedded_song + hsc_order_offset;
    EXPECT_EQ(order[0], 0x00);
    for (int position = 1; position <= 49; ++position) EXPECT_EQ(order[position], 0xFF) << position;
    EXPECT_EQ(order[50], 0x00);
}

TEST(EmbeddedSong, NotesOnEveryChannelFromC1ToC5AndNothingElse)
{
    int lowest = 0xFF, highest = 0;
    std::set<int> channels;
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 9; ++channel) {
            SCOPED_TRACE(testing::Message() << "row " << row << " channel " << channel);
            const std::uint8_t note = cell(row, channel, 0);
            EXPECT_EQ(cell(row, channel, 1), 0x00) << "no effect";
            if (note == 0) continue;
            EXPECT_GE(note, 0x0D);
            EXPECT_LE(note, 0x3D) << "no key off, no instrument change";
            lowest = std::min<int>(lowest, note);
            highest = std::max<int>(highest, note);
            channels.insert(channel);
        }
    }
    EXPECT_EQ(lowest, 0x0D);
    EXPECT_EQ(highest, 0x3D);
    EXPECT_EQ(channels.size(), 9u);
}

}  // namespace
