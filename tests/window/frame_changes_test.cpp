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

}  // namespace
}  // namespace host
