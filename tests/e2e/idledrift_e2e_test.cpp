// idledrift as a user runs it: the exit texts, the exit codes, and the pictures it shows.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::run_program;

const std::vector<std::string> exit_texts = {
    "Idledrift By Doza Rodevu [zuzad] =)",
    "",
    "Son: Look Daddy! Its snowing!",
    "Father: I know son, but whats the point of that loader?",
    "Son: To fill space Daddy!",
    "Father: I knew that..",  // the dump drops the line's last blank with the rest of the row
    "",
};

void expect_screen(const std::string& dump, const std::vector<std::string>& top)
{
    const std::vector<std::string> rows = e2e::lines(dump);
    ASSERT_EQ(rows.size(), 25u) << dump;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        EXPECT_EQ(rows[row], row < top.size() ? top[row] : "") << "row " << row;
    }
}

TEST(IdledriftRun, AKeyEndsTheEffectWithTheExitTextsAndExitCode0)
{
    const e2e::RunResult run =
        run_program("idledrift", {"--headless", "--keys", "{wait 5}x", "--text-dump", "-"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    expect_screen(run.out, exit_texts);
}

TEST(IdledriftRun, AKeyWaitingAtTheStartEndsItAtOnce)
{
    const e2e::RunResult run = run_program(
        "idledrift", {"--headless", "--keys", "x", "--time-limit", "0.5", "--text-dump", "-"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    expect_screen(run.out, exit_texts);
}

TEST(IdledriftRun, CtrlBreakEndsAfterTheFirstLineWithExitCode255)
{
    const e2e::RunResult run = run_program(
        "idledrift", {"--headless", "--keys", "{wait 2}{Ctrl-Break}", "--text-dump", "-"});
    ASSERT_EQ(run.exit_code, 255) << run.err;
    expect_screen(run.out, {exit_texts[0], "^C"});
}

using e2e::Picture;
using e2e::read_picture;
using e2e::rgb8;

// The background of scan line s under a band of this level and tint: each value for three lines.
std::uint32_t band_colour(int s, int level, int tint)
{
    if (s >= 6 * (level + 1)) return 0;
    const int j = s / 3;
    const int v = j <= level ? j : 2 * level + 1 - j;
    return rgb8(tint == 0 ? 0 : v, tint == 1 ? 0 : v, v);
}

bool grey(std::uint32_t dot)
{
    return dot != 0 && (dot >> 16) == (dot & 0xFF) && ((dot >> 8) & 0xFF) == (dot & 0xFF);
}

// Above the drifts (pixel rows below 140) a line in the band shows the band colour on every dot:
// the flakes are drawn after the sweep, so they show only below the band.
bool band_fits(const Picture& p, int level, int tint)
{
    for (int s = 0; s < 280; ++s) {
        const std::uint32_t colour = band_colour(s, level, tint);
        int matching = 0;
        for (int x = 0; x < p.width; ++x) matching += p.at(x, s) == colour;
        if (s < 6 * (level + 1) ? matching != p.width : matching < p.width - 40) return false;
    }
    return true;
}

struct Capture {
    double second;
    int tint;
};

TEST(IdledriftPictures, TheBandGrowsAndShrinksGreenBlueThenRedBlue)
{
    // Frames come at about 70.09 a second: the first 126 sweeps are green-blue, the next 126
    // red-blue. The captures keep clear of the turns at about 1.8 and 3.6 seconds.
    const Capture captures[] = {{0.3, 0}, {0.7, 0}, {1.0, 0}, {1.5, 0},
                                {2.1, 1}, {2.6, 1}, {3.1, 1}, {4.0, 0}};
    std::vector<std::string> arguments = {"--headless", "--keys", "{wait 5}x"};
    for (const Capture& c : captures) {
        arguments.push_back("--capture");
        arguments.push_back(std::to_string(c.second) + "=" + std::to_string(c.second) + ".png");
    }
    const e2e::RunResult run = run_program("idledrift", arguments);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    int last_frame = 0;
    for (const Capture& c : captures) {
        const Picture p = read_picture(run.dir() / (std::to_string(c.second) + ".png"));
        ASSERT_EQ(p.width, 640);
        ASSERT_EQ(p.height, 400);
        // The sweep's level as its frame number should give it, give or take two frames.
        const int frame = int(c.second * 70.086);
        bool found = false;
        for (int f = frame - 2; f <= frame + 2 && !found; ++f) {
            const int level = 63 - std::abs(63 - f % 126);
            if (band_fits(p, level, c.tint)) found = true;
        }
        EXPECT_TRUE(found) << "at " << c.second << " s";
        EXPECT_GT(frame, last_frame);
        last_frame = frame;
    }
}

TEST(IdledriftPictures, SnowSettlesFromTheGroundLineUpward)
{
    const e2e::RunResult run = run_program(
        "idledrift", {"--headless", "--keys", "{wait 31}x", "--capture", "30=snow.png"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const Picture p = read_picture(run.dir() / "snow.png");
    ASSERT_EQ(p.height, 400);
    int ground = 0;
    int above = 0;
    for (int s = 0; s < 400; ++s) {
        for (int x = 0; x < p.width; ++x) {
            if (!grey(p.at(x, s))) continue;
            const int row = s / 2;
            EXPECT_LE(row, 160) << "snow below the ground line at dot " << x << " line " << s;
            if (row >= 157) ++ground;
            if (row < 150) ++above;
        }
    }
    EXPECT_GT(ground, 600) << "half the ground line is covered after half a minute";
    EXPECT_GT(above, 0) << "the drifts grow upward";
}

TEST(IdledriftPictures, EveryRunShowsTheSamePictures)
{
    const std::vector<std::string> arguments = {
        "--headless", "--keys", "{wait 12}x", "--capture", "2.5=a.png", "--capture", "11=b.png"};
    const e2e::RunResult first = run_program("idledrift", arguments);
    const e2e::RunResult second = run_program("idledrift", arguments);
    ASSERT_EQ(first.exit_code, 0) << first.err;
    ASSERT_EQ(second.exit_code, 0) << second.err;
    for (const char* name : {"a.png", "b.png"}) {
        ASSERT_TRUE(first.has_file(name));
        EXPECT_TRUE(first.file(name) == second.file(name)) << name;
    }
}

// {Pause} holds the program: the picture stands still until the next key, which only ends the
// hold (the key after it ends the run).
TEST(IdledriftPictures, PauseHoldsThePictureUntilTheNextKey)
{
    const e2e::RunResult run = run_program(
        "idledrift", {"--headless", "--keys", "{wait 1}{Pause}{wait 2}x{wait 1}y", "--capture",
                      "1.5=a.png", "--capture", "2.5=b.png", "--capture", "3.5=c.png"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_TRUE(run.has_file("a.png") && run.has_file("c.png"));
    EXPECT_TRUE(run.file("a.png") == run.file("b.png")) << "held";
    EXPECT_FALSE(run.file("b.png") == run.file("c.png")) << "going again";
}

}  // namespace
