#include "window/scaling.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "temp_folder.h"
#include "window/screenshot.h"

namespace host {
namespace {

TEST(WindowScaling, DefaultScaleIsTheLargestWholeOneThatFits90PercentOfTheDesktop)
{
    EXPECT_EQ(default_scale({1920, 1040}), 1);  // 1280 x 960 is over 90% of 1040
    EXPECT_EQ(default_scale({1920, 1080}), 2);  // 960 <= 972
    EXPECT_EQ(default_scale({2560, 1400}), 2);
    EXPECT_EQ(default_scale({3840, 2100}), 3);  // 1920 > 1890
    EXPECT_EQ(default_scale({3840, 2160}), 4);
    EXPECT_EQ(default_scale({800, 600}), 1);
    EXPECT_EQ(default_scale({320, 200}), 1);                    // never below 1
    EXPECT_EQ(default_scale({1920, 1040}, Aspect::square), 2);  // 800 lines fit where 960 do not
    EXPECT_EQ(window_size(3), (Size{1920, 1440}));
    EXPECT_EQ(window_size(2, Aspect::square), (Size{1280, 800}));
}

TEST(WindowScaling, ThePictureKeepsItsAspectAndIntegerScalingWholeMultiples)
{
    struct Case {
        Size output;
        Size frame;
        Scaling scaling;
        Aspect aspect;
        Rect picture;
    };
    const Size graphics{640, 400};
    const Size text{720, 400};
    const Case cases[] = {
        {{1280, 960}, graphics, Scaling::sharp, Aspect::four_by_three, {0, 0, 1280, 960}},
        {{1920, 1080}, graphics, Scaling::sharp, Aspect::four_by_three, {240, 0, 1440, 1080}},
        {{1280, 1024}, graphics, Scaling::nearest, Aspect::four_by_three, {0, 32, 1280, 960}},
        {{1920, 1080}, text, Scaling::sharp, Aspect::four_by_three, {240, 0, 1440, 1080}},
        // Square dots: the frame's own shape.
        {{1280, 960}, graphics, Scaling::sharp, Aspect::square, {0, 80, 1280, 800}},
        {{1920, 1080}, text, Scaling::nearest, Aspect::square, {0, 7, 1920, 1066}},
        // Whole multiples on each axis within the picture of the aspect, bordered.
        {{1920, 1080}, graphics, Scaling::integer, Aspect::four_by_three, {320, 140, 1280, 800}},
        {{3200, 2400}, graphics, Scaling::integer, Aspect::four_by_three, {0, 0, 3200, 2400}},
        {{1440, 1080}, text, Scaling::integer, Aspect::four_by_three, {0, 140, 1440, 800}},
        {{1280, 960}, graphics, Scaling::integer, Aspect::square, {0, 80, 1280, 800}},
        // A window smaller than the frame: never more than the window.
        {{600, 400}, graphics, Scaling::integer, Aspect::four_by_three, {0, 0, 600, 400}},
        {{0, 0}, graphics, Scaling::sharp, Aspect::four_by_three, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(picture_area(c.output, c.frame, c.scaling, c.aspect), c.picture)
            << c.output.width << "x" << c.output.height << " scaling "
            << static_cast<int>(c.scaling) << " aspect " << static_cast<int>(c.aspect);
    }
}

TEST(WindowScaling, PrescaleCoversThePictureWithWholeFactors)
{
    EXPECT_EQ(prescale_factors({640, 400}, {1280, 960}, 8192), (Size{2, 3}));
    EXPECT_EQ(prescale_factors({720, 400}, {1440, 1080}, 8192), (Size{2, 3}));
    EXPECT_EQ(prescale_factors({640, 400}, {640, 480}, 8192), (Size{1, 2}));
    EXPECT_EQ(prescale_factors({640, 400}, {5120, 3840}, 4096), (Size{6, 10}));  // capped
}

TEST(WindowScaling, SharpRowsAreEvenBlocksWithOnlyTheSeamsBlended)
{
    // Two lines into five: nearest shows them 2 and 3 lines high; sharp gives each two whole
    // lines and blends the one between them half and half.
    EXPECT_EQ(map_axis(2, 5, Scaling::nearest),
              (std::vector<AxisStep>{{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}}));
    EXPECT_EQ(map_axis(2, 5, Scaling::sharp),
              (std::vector<AxisStep>{{0, 0, 0}, {0, 0, 0}, {0, 1, 128}, {1, 1, 0}, {1, 1, 0}}));
    // At a whole scale sharp is plain repetition, crisp as nearest.
    EXPECT_EQ(map_axis(640, 1280, Scaling::sharp), map_axis(640, 1280, Scaling::nearest));
    // 400 lines on any height: each line of the frame gets the same share of the picture
    // (nearest gives some a whole line more than others), seams blend neighbours only, and the
    // edges are the frame's own.
    for (const int height : {480, 960, 1080, 1440}) {
        const std::vector<AxisStep> rows = map_axis(400, height, Scaling::sharp);
        std::vector<double> share(400);
        for (const AxisStep& step : rows) {
            EXPECT_TRUE(step.weight == 0 || step.second == step.first + 1);
            share[static_cast<std::size_t>(step.first)] += (256 - step.weight) / 256.0;
            share[static_cast<std::size_t>(step.second)] += step.weight / 256.0;
        }
        for (const double lines : share) EXPECT_NEAR(lines, height / 400.0, 0.25) << height;
        EXPECT_EQ(rows.front(), (AxisStep{0, 0, 0}));
        EXPECT_EQ(rows.back(), (AxisStep{399, 399, 0}));
    }
}

// A frame of 3 x 2 dots whose pixels name their place.
const std::vector<std::uint32_t> small_frame = {0x000000, 0x0000FF, 0x00FF00,
                                                0xFF0000, 0xFFFFFF, 0x808080};

TEST(WindowScaling, SoftwareScalingDrawsEachRowFromItsSteps)
{
    // Nearest: columns doubled, lines shown; a pitch wider than the picture is left alone.
    SoftwareScaler nearest({3, 2}, {6, 4}, Scaling::nearest);
    std::vector<std::uint32_t> dst(8 * 4, 0xABCDEF);
    nearest.draw(small_frame.data(), nullptr, dst.data(), 8);
    const std::vector<std::uint32_t> top = {0x000000, 0x000000, 0x0000FF, 0x0000FF,
                                            0x00FF00, 0x00FF00, 0xABCDEF, 0xABCDEF};
    EXPECT_EQ(std::vector<std::uint32_t>(dst.begin(), dst.begin() + 8), top);
    EXPECT_EQ(std::vector<std::uint32_t>(dst.begin() + 8, dst.begin() + 16), top);
    EXPECT_EQ(dst[3 * 8 + 2], 0xFFFFFFu);
    // Sharp into 3 x 5: the middle line is the two lines' mean, channel by channel.
    SoftwareScaler sharp({3, 2}, {3, 5}, Scaling::sharp);
    std::vector<std::uint32_t> blended(3 * 5);
    sharp.draw(small_frame.data(), nullptr, blended.data(), 3);
    EXPECT_EQ(std::vector<std::uint32_t>(blended.begin() + 6, blended.begin() + 9),
              (std::vector<std::uint32_t>{0x800000, 0x8080FF, 0x40C040}));
    EXPECT_EQ(blended[0], 0x000000u);
    EXPECT_EQ(blended[14], 0x808080u);
}

TEST(WindowScaling, RedrawingTheChangedRowsGivesTheWholeRedraw)
{
    struct Case {
        Size frame;
        Size picture;
        Scaling scaling;
    };
    const Case cases[] = {
        {{16, 20}, {32, 40}, Scaling::nearest}, {{16, 20}, {37, 47}, Scaling::nearest},
        {{16, 20}, {32, 47}, Scaling::sharp},   {{16, 20}, {41, 53}, Scaling::sharp},
        {{16, 20}, {12, 15}, Scaling::sharp},   {{16, 20}, {48, 60}, Scaling::integer},
    };
    for (const Case& c : cases) {
        const auto count = static_cast<std::size_t>(c.frame.width * c.frame.height);
        std::vector<std::uint32_t> before(count, 0x102030);
        std::vector<std::uint32_t> after = before;
        std::vector<std::uint8_t> changed(static_cast<std::size_t>(c.frame.height));
        for (int y : {0, 7, 8, 19}) {
            after[static_cast<std::size_t>(y * c.frame.width + 3)] = 0xFFFFFF;
            changed[static_cast<std::size_t>(y)] = 1;
        }
        const auto picture = static_cast<std::size_t>(c.picture.width * c.picture.height);
        std::vector<std::uint32_t> whole(picture);
        std::vector<std::uint32_t> partial(picture);
        SoftwareScaler scaler(c.frame, c.picture, c.scaling);
        scaler.draw(after.data(), nullptr, whole.data(), c.picture.width);
        scaler.draw(before.data(), nullptr, partial.data(), c.picture.width);
        const std::vector<Rect> bands =
            scaler.draw(after.data(), changed.data(), partial.data(), c.picture.width);
        EXPECT_EQ(partial, whole) << c.picture.width << "x" << c.picture.height;
        int drawn = 0;
        for (const Rect& band : bands) drawn += band.height;
        EXPECT_LT(drawn, c.picture.height) << "the unchanged rows were drawn too";
    }
}

// Each channel of p and q mixed, weight/256 of q, rounded: a picture pixel worked out alone.
std::uint32_t mix_channels(std::uint32_t p, std::uint32_t q, int weight)
{
    std::uint32_t out = 0;
    for (const int shift : {0, 8, 16}) {
        const std::uint32_t a = (p >> shift) & 0xFF;
        const std::uint32_t b = (q >> shift) & 0xFF;
        const auto w = static_cast<std::uint32_t>(weight);
        out |= ((a * (256 - w) + b * w + 0x80) >> 8) << shift;
    }
    return out;
}

std::vector<std::uint32_t> scaled_pixel_by_pixel(const std::vector<std::uint32_t>& frame, Size size,
                                                 Size picture, Scaling scaling)
{
    const std::vector<AxisStep> columns = map_axis(size.width, picture.width, scaling);
    const std::vector<AxisStep> rows = map_axis(size.height, picture.height, scaling);
    const auto across = [&](int row, const AxisStep& column) {
        const std::uint32_t* line = &frame[static_cast<std::size_t>(row * size.width)];
        return mix_channels(line[column.first], line[column.second], column.weight);
    };
    std::vector<std::uint32_t> out;
    for (const AxisStep& row : rows) {
        for (const AxisStep& column : columns)
            out.push_back(
                mix_channels(across(row.first, column), across(row.second, column), row.weight));
    }
    return out;
}

TEST(WindowScaling, SoftwareScalingMatchesThePictureWorkedOutPixelByPixel)
{
    // Lines shown twice over as the VGA double-scans, with dots sprinkled on some of them, so
    // that seams fall both between equal lines and between different ones.
    const Size frame{64, 40};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(frame.width * frame.height));
    std::uint32_t seed = 12345;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int y = 0; y < frame.height; y += 2) {
        const std::uint32_t background = next() & 0xFFFFFF;
        for (int x = 0; x < frame.width; ++x) {
            const std::uint32_t dot = next() % 5 == 0 ? next() & 0xFFFFFF : background;
            pixels[static_cast<std::size_t>(y * frame.width + x)] = dot;
            pixels[static_cast<std::size_t>((y + 1) * frame.width + x)] = dot;
        }
        if (y % 6 == 0) pixels[static_cast<std::size_t>((y + 1) * frame.width + y)] ^= 0x010101;
    }
    const struct {
        Size picture;
        Scaling scaling;
    } cases[] = {
        {{64, 48}, Scaling::sharp},    {{128, 96}, Scaling::sharp},   {{192, 144}, Scaling::sharp},
        {{72, 54}, Scaling::sharp},    {{128, 96}, Scaling::nearest}, {{100, 77}, Scaling::nearest},
        {{128, 80}, Scaling::integer}, {{48, 36}, Scaling::sharp},
    };
    for (const auto& c : cases) {
        SoftwareScaler scaler(frame, c.picture, c.scaling);
        std::vector<std::uint32_t> drawn(static_cast<std::size_t>(c.picture.width) *
                                         static_cast<std::size_t>(c.picture.height));
        scaler.draw(pixels.data(), nullptr, drawn.data(), c.picture.width);
        EXPECT_EQ(drawn, scaled_pixel_by_pixel(pixels, frame, c.picture, c.scaling))
            << c.picture.width << "x" << c.picture.height << " scaling "
            << static_cast<int>(c.scaling);
    }
}

TEST(WindowScreenshot, NamesCountUpPastTheFilesThere)
{
    const test_support::TempFolder temp("window_screenshot");
    const std::filesystem::path& folder = temp.path();
    EXPECT_EQ(next_screenshot_path(folder, "joinform").path, folder / "joinform-001.png");
    std::ofstream(folder / "joinform-001.png") << "x";
    std::ofstream(folder / "joinform-003.png") << "x";
    EXPECT_EQ(next_screenshot_path(folder, "joinform").path, folder / "joinform-002.png");
    EXPECT_EQ(next_screenshot_path(folder, "idledrift").path, folder / "idledrift-001.png");
}

TEST(WindowScreenshot, AFolderThatCannotBeSearchedGivesUpAtOnce)
{
    // A link to itself: every name in it fails to resolve, whoever asks.
    const test_support::TempFolder temp("window_screenshot_loop");
    const std::filesystem::path loop = temp.path() / "loop";
    std::filesystem::create_directory_symlink(loop, loop);
    const ScreenshotName name = next_screenshot_path(loop, "joinform");
    EXPECT_TRUE(name.path.empty());
    EXPECT_NE(name.error.find("cannot look for a free screenshot name in " + loop.string()),
              std::string::npos)
        << name.error;
}

}  // namespace
}  // namespace host
