#include "window/frame_changes.h"

#include <gtest/gtest.h>

#include <vector>

namespace host {
namespace {

// A frame as the VGA completes it: its number, the one it was compared with, the rows that differ.
sim::Frame frame(std::uint64_t number, std::uint64_t compared_with, std::vector<int> changed,
                 int height = 20)
{
    sim::Frame f;
    f.width = 16;
    f.height = height;
    f.pixels.resize(static_cast<std::size_t>(16 * height));
    f.number = number;
    f.compared_with = compared_with;
    f.changed_rows.assign(static_cast<std::size_t>(height), compared_with == 0 ? 1 : 0);
    for (int y : changed) f.changed_rows[static_cast<std::size_t>(y)] = 1;
    return f;
}

TEST(WindowPendingRows, FramesSeenInTurnAddUpTheirChangedRows)
{
    PendingRows pending;
    EXPECT_TRUE(pending.all());  // nothing on show yet
    pending.add(frame(1, 0, {}));
    EXPECT_TRUE(pending.all());
    pending.clear();
    EXPECT_FALSE(pending.any());
    pending.add(frame(2, 1, {}));
    EXPECT_FALSE(pending.any());  // the same picture: no present needed
    // Two frames before the next present: the rows of both, in bands of whole rows.
    pending.add(frame(3, 2, {2}));
    pending.add(frame(4, 3, {4, 15}));
    ASSERT_TRUE(pending.any());
    EXPECT_FALSE(pending.all());
    EXPECT_EQ(pending.bands(16), (std::vector<Rect>{{0, 2, 16, 3}, {0, 15, 16, 1}}));
    pending.clear();
    EXPECT_TRUE(pending.bands(16).empty());
}

TEST(WindowPendingRows, AFrameNotComparedWithTheLastOneSeenIsRedrawnWhole)
{
    struct Case {
        const char* what;
        sim::Frame next;
    };
    const Case cases[] = {
        {"a frame went by unseen", frame(3, 2, {5})},
        {"the VGA had nothing to compare with", frame(2, 0, {})},
        {"the size changed", frame(2, 1, {}, 30)},
    };
    for (const Case& c : cases) {
        PendingRows pending;
        pending.add(frame(1, 0, {}));
        pending.clear();
        pending.add(c.next);
        EXPECT_TRUE(pending.all()) << c.what;
        EXPECT_EQ(pending.bands(16), (std::vector<Rect>{{0, 0, 16, c.next.height}})) << c.what;
    }
}

TEST(WindowShownColumns, PendingRowsNarrowToTheColumnsThatDifferFromWhatIsOnShow)
{
    PendingRows pending;
    ShownColumns shown;
    sim::Frame first = frame(1, 0, {});
    pending.add(first);
    // Nothing on show yet: every column of every row.
    EXPECT_EQ(shown.update(first, pending), std::vector<ColumnSpan>(20, ColumnSpan{0, 16}));
    pending.clear();
    // Two frames before a present: row 2 changes and changes back, row 4 twice, row 9 once.
    sim::Frame second = frame(2, 1, {2, 4});
    second.pixels = first.pixels;
    second.pixels[2 * 16 + 7] = 1;
    second.pixels[4 * 16 + 0] = 1;
    sim::Frame third = frame(3, 2, {2, 4, 9});
    third.pixels = first.pixels;
    third.pixels[4 * 16 + 0] = 2;
    third.pixels[4 * 16 + 4] = 2;
    third.pixels[9 * 16 + 15] = 2;
    third.pixels[11 * 16 + 3] = 2;  // not pending: the VGA said row 11 did not change
    pending.add(second);
    pending.add(third);
    std::vector<ColumnSpan> expected(20);
    expected[4] = {0, 5};
    expected[9] = {15, 16};
    EXPECT_EQ(shown.update(third, pending), expected);
    pending.clear();
    // What was shown is kept: the same frame again differs nowhere.
    sim::Frame fourth = frame(4, 3, {4});
    fourth.pixels = third.pixels;
    pending.add(fourth);
    EXPECT_EQ(shown.update(fourth, pending), std::vector<ColumnSpan>(20));
    // A present that failed leaves the display unknown: all of it again.
    shown.forget();
    EXPECT_EQ(shown.update(fourth, pending), std::vector<ColumnSpan>(20, ColumnSpan{0, 16}));
}

}  // namespace
}  // namespace host
