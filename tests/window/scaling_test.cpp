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
    EXPECT_EQ(default_scale({320, 200}), 1);  // never below 1
    EXPECT_EQ(window_size(3), (Size{1920, 1440}));
}

TEST(WindowScaling, LetterboxIsTheLargestCentred4By3Picture)
{
    EXPECT_EQ(letterbox({1280, 960}), (Rect{0, 0, 1280, 960}));
    EXPECT_EQ(letterbox({1920, 1080}), (Rect{240, 0, 1440, 1080}));  // pillarboxed
    EXPECT_EQ(letterbox({1280, 1024}), (Rect{0, 32, 1280, 960}));    // letterboxed
    EXPECT_EQ(letterbox({0, 0}), (Rect{}));
}

TEST(WindowScaling, PrescaleCoversThePictureWithWholeFactors)
{
    EXPECT_EQ(prescale_factors({640, 400}, {1280, 960}, 8192), (Size{2, 3}));
    EXPECT_EQ(prescale_factors({720, 400}, {1440, 1080}, 8192), (Size{2, 3}));
    EXPECT_EQ(prescale_factors({640, 400}, {640, 480}, 8192), (Size{1, 2}));
    EXPECT_EQ(prescale_factors({640, 400}, {5120, 3840}, 4096), (Size{6, 10}));  // capped
}

TEST(WindowScaling, NearestScalingRepeatsEachDotAndLine)
{
    // 3 x 2 dots into 6 x 5: columns doubled, lines shown 3 and 2 times.
    const std::vector<std::uint32_t> src = {1, 2, 3, 4, 5, 6};
    std::vector<std::uint32_t> dst(8 * 5, 0xFF);  // a pitch wider than the picture
    scale_nearest(src.data(), {3, 2}, dst.data(), 8, {6, 5});
    const std::vector<std::uint32_t> top = {1, 1, 2, 2, 3, 3, 0xFF, 0xFF};
    const std::vector<std::uint32_t> bottom = {4, 4, 5, 5, 6, 6, 0xFF, 0xFF};
    for (int y = 0; y < 5; ++y) {
        const std::vector<std::uint32_t> row(dst.begin() + y * 8, dst.begin() + y * 8 + 8);
        EXPECT_EQ(row, y < 3 ? top : bottom) << "row " << y;
    }
    // A width that is no multiple: 3 dots into 4 columns.
    std::vector<std::uint32_t> narrow(4 * 2);
    scale_nearest(src.data(), {3, 2}, narrow.data(), 4, {4, 2});
    EXPECT_EQ(narrow, (std::vector<std::uint32_t>{1, 1, 2, 3, 4, 4, 5, 6}));
}

TEST(WindowScreenshot, NamesCountUpPastTheFilesThere)
{
    const test_support::TempFolder temp("window_screenshot");
    const std::filesystem::path& folder = temp.path();
    EXPECT_EQ(next_screenshot_path(folder, "joinform"), folder / "joinform-001.png");
    std::ofstream(folder / "joinform-001.png") << "x";
    std::ofstream(folder / "joinform-003.png") << "x";
    EXPECT_EQ(next_screenshot_path(folder, "joinform"), folder / "joinform-002.png");
    EXPECT_EQ(next_screenshot_path(folder, "idledrift"), folder / "idledrift-001.png");
}

}  // namespace
}  // namespace host
