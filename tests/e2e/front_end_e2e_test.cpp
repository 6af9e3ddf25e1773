// The command line and the headless front end, through the built executables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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
        {{"--headless", "--keys-file", "missing.keys"},
         "cannot read the key script missing.keys: No such file or directory"},
        {{"--headless", "--keys-file", "."}, "cannot read the key script .: it is a folder"},
        {{"--headless", "--keys-file", "/dev/zero"}, "it is no regular file or pipe"},
        {{"--headless", "--keys", "{Entr}"}, "did you mean {Enter}?"},
        {{"-fullscreen"}, "unknown option -fullscreen: did you mean --fullscreen?"},
        {{"--headless", "--time-limit", "9", "--capture", "1=out/a.png"},
         "cannot write out/a.png: no folder out"},
        {{"--headless", "--time-limit", "9", "--wav", "."}, "cannot write .: it is a folder"},
        {{"--headless", "--time-limit", "9", "--text-dump", "a/t.txt"},
         "cannot write a/t.txt: no folder a"},
        {{"--headless", "--time-limit", "9", "--capture", "1=a.bmp"}, "must end in .png"},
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
    for (const char* asking : {"--help", "-h"}) {
        const e2e::RunResult help = run_program("idledrift", {asking});
        EXPECT_EQ(help.exit_code, 0) << asking;
        EXPECT_NE(help.out.find("--time-limit"), std::string::npos) << asking;
    }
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

TEST(FrontEnd, EndsARunWithNoKeyTheProgramCanSeeAtOnce)
{
    // idledrift only polls; F11 is a key the polling call never reports
    for (const std::vector<std::string>& keys :
         {std::vector<std::string>{}, {"--keys", "{F11}{F12*3}"}, {"--keys", "{wait 3}{F11}"}}) {
        std::vector<std::string> arguments = {"--headless"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        const e2e::RunResult run = run_program("idledrift", arguments);
        EXPECT_EQ(run.exit_code, 124) << run.err;
        EXPECT_NE(run.err.find("key script ran out while the program waited for a key at 0.0"),
                  std::string::npos)
            << run.err;
    }
}

TEST(FrontEnd, RunsAProgramThatOnlyPollsOnToItsLastCapture)
{
    const e2e::RunResult run = run_program("idledrift", {"--headless", "--capture", "2=snow.png"});
    EXPECT_EQ(run.exit_code, 124) << run.err;
    EXPECT_NE(run.err.find("waited for a key at 2.0"), std::string::npos)
        << "the capture at 2 s is the snow, not the screen after the run: " << run.err;
    EXPECT_TRUE(run.has_file("snow.png"));
}

TEST(FrontEnd, EndsARunAtItsTimeLimit)
{
    const e2e::RunResult run =
        run_program("idledrift", {"--headless", "--time-limit", "1.5", "--text-dump", "-"});
    EXPECT_EQ(run.exit_code, 124);
    EXPECT_NE(run.err.find("stopped at the time limit at 1.5"), std::string::npos)
        << "a time limit lets a program that only polls run on: " << run.err;
    EXPECT_EQ(e2e::lines(run.out).size(), 25u) << "the text dump still comes";
    EXPECT_NE(run.err.find("--text-dump: the screen is in a graphics mode"), std::string::npos)
        << run.err;
}

TEST(FrontEnd, ATimeLimitPastTheClocksRangeIsNoLimit)
{
    const e2e::RunResult run =
        run_program("idledrift", {"--headless", "--time-limit", "1e7", "--keys", "{wait 2}x"});
    EXPECT_EQ(run.exit_code, 0) << "it ran to the key, not stopped at once: " << run.err;
}

TEST(FrontEnd, ARecordingThatCannotBeWrittenIsExit1)
{
    for (const char* option : {"--wav", "--vgm"}) {
        const e2e::RunResult run =
            run_program("joinform", {"--headless", "--keys", "{Enter*15}", option, "/dev/full"});
        EXPECT_EQ(run.exit_code, 1) << option;
        EXPECT_NE(run.err.find("cannot write /dev/full: No space left on device"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.file("zuzad!.app").size(), 71u) << "the run itself went on";
    }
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

TEST(FrontEnd, KeyScriptsAreTypedInCommandLineOrder)
{
    const auto prepare = [](const fs::path& folder) {
        std::ofstream(folder / "keys.txt") << "Mi{Enter*7}";
    };
    const e2e::RunResult run = run_program(
        "joinform",
        {"--headless", "--keys", "Ka", "--keys-file", "keys.txt", "--keys", "{Enter*8}"},
        {prepare});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.file("zuzad!.app").size(), 75u);
    EXPECT_NE(run.file("zuzad!.app").find("KaMi"), std::string::npos) << run.file("zuzad!.app");
}

TEST(FrontEnd, WritesTheSettingsAndReadsThemBackUnderTheCommandLine)
{
    e2e::TempFolder config("config");
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    const std::string before = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
    const fs::path file = config.path() / "zuzad" / "settings.ini";

    const e2e::RunResult written = run_program(
        "idledrift",
        {"--headless", "--keys", "x", "--volume", "30", "--aspect", "square", "--write-settings"});
    EXPECT_EQ(written.exit_code, 0) << written.err;
    EXPECT_NE(written.err.find("wrote the settings to " + file.string()), std::string::npos)
        << written.err;
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("volume = 30\n"), std::string::npos) << text;
    EXPECT_NE(text.find("aspect = square\n"), std::string::npos) << text;

    // read back at the next start, under the command line; a bad line is named and skipped
    std::ofstream(file, std::ios::app) << "volume = loud\n";
    const e2e::RunResult again = run_program(
        "idledrift", {"--headless", "--keys", "x", "--volume", "60", "--write-settings"});
    EXPECT_NE(again.err.find(file.string() + " line 7: volume takes a whole number from 0 to 100"),
              std::string::npos)
        << again.err;
    std::ifstream in_again(file);
    const std::string text_again((std::istreambuf_iterator<char>(in_again)),
                                 std::istreambuf_iterator<char>());
    EXPECT_NE(text_again.find("volume = 60\n"), std::string::npos) << text_again;
    EXPECT_NE(text_again.find("aspect = square\n"), std::string::npos) << text_again;

    saved ? setenv("XDG_CONFIG_HOME", before.c_str(), 1) : unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
