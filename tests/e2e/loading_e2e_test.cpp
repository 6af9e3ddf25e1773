// What a run loads: a headless run maps no window or sound-output library, and the sound core only
// when its samples are wanted; a window run loads the window module and, through it, SDL.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::run_program;

// The dynamic loader names every library it maps on standard error while this lives.
class LoaderTrace {
public:
    LoaderTrace() { setenv("LD_DEBUG", "libs", 1); }
    ~LoaderTrace() { unsetenv("LD_DEBUG"); }
    LoaderTrace(const LoaderTrace&) = delete;
    LoaderTrace& operator=(const LoaderTrace&) = delete;
};

bool loads(const e2e::RunResult& run, const std::string& library)
{
    return run.err.find("calling init: ") != std::string::npos &&
           run.err.find(library) != std::string::npos;
}

TEST(Loading, AHeadlessRunMapsNoWindowOrSoundOutputLibrary)
{
    const LoaderTrace trace;
    for (const char* program : {"joinform", "idledrift"}) {
        const e2e::RunResult run = run_program(
            program,
            {"--headless", "--time-limit", "0.5", "--wav", "out.wav", "--screenshot", "end.png"});
        EXPECT_EQ(run.exit_code, 124) << program;
        ASSERT_TRUE(loads(run, "libc.so")) << "the loader's trace is missing:\n" << run.err;
        for (const char* library : {"zuzad_window", "libSDL2", "libasound", "libpulse", "libX11"})
            EXPECT_FALSE(loads(run, library)) << program << " maps " << library;
        EXPECT_TRUE(run.has_file("out.wav") && run.has_file("end.png")) << program;
    }
}

TEST(Loading, AHeadlessRunLoadsTheSoundCoreOnlyWhenItsSamplesAreWanted)
{
    struct Case {
        std::vector<std::string> outputs;
        bool heard;
    };
    const Case cases[] = {{{}, false},
                          {{"--vgm", "out.vgm", "--screenshot", "end.png"}, false},
                          {{"--wav", "out.wav"}, true}};
    const LoaderTrace trace;
    for (const Case& c : cases) {
        std::vector<std::string> arguments{"--headless", "--time-limit", "0.5"};
        arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
        const e2e::RunResult run = run_program("joinform", arguments);
        SCOPED_TRACE(c.heard ? "with --wav" : "without --wav");
        EXPECT_EQ(run.exit_code, 124);
        ASSERT_TRUE(loads(run, "libc.so")) << "the loader's trace is missing:\n" << run.err;
        EXPECT_EQ(loads(run, "zuzad_opl.so"), c.heard);
        EXPECT_EQ(loads(run, "libadplug"), c.heard);
        if (c.heard) {
            EXPECT_GT(run.file("out.wav").size(), 40000u);
        }
    }
}

// Without its sound core beside it or installed, a program still runs while nobody listens, and
// says why when a run is to be heard, as the loader would of a missing library.
TEST(Loading, WithoutItsSoundCoreAProgramRunsUnheardAndSaysWhyItCannotBeHeard)
{
    const test_support::TempFolder alone("e2e");
    const std::filesystem::path program = alone.path() / "joinform";
    std::filesystem::copy_file(
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "joinform", program);
    const e2e::RunResult unheard =
        run_program(program.string(), {"--headless", "--time-limit", "0.5"});
    EXPECT_EQ(unheard.exit_code, 124) << unheard.err;
    const e2e::RunResult heard =
        run_program(program.string(), {"--headless", "--time-limit", "0.5", "--wav", "out.wav"});
    EXPECT_EQ(heard.exit_code, 127);
    EXPECT_NE(heard.err.find("joinform: cannot load the FM sound core (" +
                             program.parent_path().string()),
              std::string::npos)
        << heard.err;
}

TEST(Loading, AWindowRunLoadsTheWindowModule)
{
    // No display to open a window on: the module says so, so it was loaded and called.
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    e2e::RunResult run;
    {
        const LoaderTrace trace;
        run = run_program("idledrift", {"--keys", "x"});
    }
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_TRUE(loads(run, "zuzad_window.so")) << run.err;
    EXPECT_TRUE(loads(run, "libSDL2")) << run.err;
    EXPECT_NE(run.err.find("no display to open a window on"), std::string::npos) << run.err;
}

}  // namespace
