// The command line and the headless front end, through the built executables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "harness.h"

namespace {

using e2e::run_program;
namespace fs = std::filesystem;

TEST(FrontEnd, RefusesABadCommandLineWithExitCode2)
{
    struct Case {
        std::vector<std::string> arguments;
        std::string says;
    };
    const Case cases[] = {
        {{"--headless", "--frobnicate"}, "--frobnicate"},
        {{"--headless", "--keys", "ab{Nope}"}, "position 3"},
        {{"--headless", "--dir", "no/such/folder"}, "no/such/folder"},
        {{"--headless", "--keys-file", "missing.keys"}, "missing.keys"},
    };
    for (const char* program : {"joinform", "idledrift"}) {
        for (const Case& c : cases) {
            const e2e::RunResult run = run_program(program, c.arguments);
            EXPECT_EQ(run.exit_code, 2) << program << " " << c.arguments.back();
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_TRUE(fs::is_empty(run.dir())) << "a refused run leaves nothing behind";
        }
    }
}

TEST(FrontEnd, HelpAndVersion)
{
    const e2e::RunResult help = run_program("idledrift", {"--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--time-limit"), std::string::npos);
    const e2e::RunResult version = run_program("joinform", {"--version"});
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_NE(version.out.find("joinform"), std::string::npos);
}

TEST(FrontEnd, EndsARunWhoseKeyScriptRanOutWhileTheProgramWaited)
{
    const e2e::RunResult run =
        run_program("joinform", {"--headless", "--keys", "ab", "--time-limit", "600"});
    EXPECT_EQ(run.exit_code, 124);
    EXPECT_NE(run.err.find("key script ran out while the program waited for a key"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(run.has_file("zuzad!.app"));
}

TEST(FrontEnd, EndsARunAtItsTimeLimit)
{
    const e2e::RunResult run =
        run_program("idledrift", {"--headless", "--time-limit", "1.5", "--text-dump", "-"});
    EXPECT_EQ(run.exit_code, 124);
    EXPECT_NE(run.err.find("time limit"), std::string::npos) << run.err;
    EXPECT_EQ(e2e::lines(run.out).size(), 25u) << "the text dump still comes";
}

TEST(FrontEnd, SavesFramesAndTheTextScreen)
{
    const e2e::RunResult run =
        run_program("idledrift", {"--headless", "--keys", "{wait 1}x", "--capture", "0.5=snow.png",
                                  "--screenshot", "end.png", "--text-dump", "screen.txt",
                                  "--no-sound-card", "bare", "words"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(e2e::png_size(run.dir() / "snow.png"), (e2e::ImageSize{640, 400}))
        << "mode 13h: 2 dots by 2 lines";
    EXPECT_EQ(e2e::png_size(run.dir() / "end.png"), (e2e::ImageSize{720, 400}))
        << "text mode: 9-dot cells";
    const std::vector<std::string> screen = e2e::lines(run.file("screen.txt"));
    ASSERT_EQ(screen.size(), 25u);
    EXPECT_EQ(screen[0], "Idledrift By Doza Rodevu [zuzad] =)");
    EXPECT_EQ(screen[1], "");
}

TEST(FrontEnd, TheProgramWritesIntoItsCurrentDirectory)
{
    const auto prepare = [](const fs::path& folder) {
        fs::create_directory(folder / "applicants");
        std::ofstream(folder / "keys.txt") << "{Enter*7}\n{Enter*8}\n";
    };
    const e2e::RunResult run = run_program(
        "joinform", {"--headless", "--keys-file", "keys.txt", "--dir", "applicants"}, {prepare});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_FALSE(run.has_file("zuzad!.app"));
    EXPECT_EQ(run.file("applicants/zuzad!.app").size(), 71u);
}

TEST(FrontEnd, KeysMayComeFromAFileAndTheCommandLineTogether)
{
    const auto prepare = [](const fs::path& folder) {
        std::ofstream(folder / "keys.txt") << "{Enter*7}";
    };
    const e2e::RunResult run = run_program(
        "joinform", {"--headless", "--keys-file", "keys.txt", "--keys", "{Enter*8}"}, {prepare});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.file("zuzad!.app").size(), 71u);
}

}  // namespace
