#include "window/frame_changes.h"

#include <gtest/gtest.h>

#include <vector>

#include "window/scaling.h"

namespace host {
namespace {

sim::Frame blank(int width, int height)
{
    return sim::Frame{width, height,
                      std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
}

TEST(WindowFrameChanges, BandsCoverWhatChangedAndTheCopyMatches)
{
    sim::Frame shown = blank(16, 20);
    sim::Frame next = shown;
    EXPECT_TRUE(take_changes(next, shown).empty());
    next.pixels[2 * 16 + 3] = 1;    // row 2, column 3
    next.pixels[4 * 16 + 9] = 2;    // row 4, column 9: near enough to join row 2's band
    next.pixels[15 * 16 + 15] = 3;  // row 15, the last column: a band of its own
    const std::vector<Rect> bands = take_changes(next, shown);
    EXPECT_EQ(bands, (std::vector<Rect>{{3, 2, 7, 3}, {15, 15, 1, 1}}));
    EXPECT_EQ(shown.pixels, next.pixels);
    EXPECT_TRUE(take_changes(next, shown).empty());
}

TEST(WindowFrameChanges, ANewSizeOrAFirstFrameIsAllChanged)
{
    sim::Frame shown;
    const sim::Frame text = blank(720, 400);
    EXPECT_EQ(take_changes(text, shown), (std::vector<Rect>{{0, 0, 720, 400}}));
    const sim::Frame graphics = blank(640, 400);
    EXPECT_EQ(take_changes(graphics, shown), (std::vector<Rect>{{0, 0, 640, 400}}));
    EXPECT_EQ(shown.width, 640);
    EXPECT_EQ(shown.pixels.size(), graphics.pixels.size());
}

// Scaling only the changed areas gives the same picture as scaling all of it.
TEST(WindowFrameChanges, ScaledAreasRedrawExactlyWhatAWholeScaleWould)
{
    struct Case {
        Size frame;
        Size picture;
    };
    for (const Case& c : {Case{{640, 400}, {1280, 960}}, Case{{640, 400}, {640, 480}},
                          Case{{720, 400}, {1280, 960}}, Case{{640, 400}, {1000, 750}}}) {
        sim::Frame before = blank(c.frame.width, c.frame.height);
        sim::Frame after = before;
        for (std::size_t i = 0; i < after.pixels.size(); i += 97) after.pixels[i] = 0xABCDEF;
        const auto count = static_cast<std::size_t>(c.picture.width * c.picture.height);
        std::vector<std::uint32_t> whole(count), partial(count);
        scale_nearest(after.pixels.data(), c.frame, whole.data(), c.picture.width, c.picture);
        scale_nearest(before.pixels.data(), c.frame, partial.data(), c.picture.width, c.picture);
        for (const Rect& band : take_changes(after, before)) {
            scale_nearest(before.pixels.data(), c.frame, partial.data(), c.picture.width, c.picture,
                          scaled_area(band, c.frame, c.picture));
        }
        EXPECT_EQ(partial, whole) << c.frame.width << " into " << c.picture.width;
    }
}

}  // namespace
}  // namespace host
