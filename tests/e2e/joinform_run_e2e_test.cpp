// Whole runs of joinform: the application file byte for byte, exit codes, the closing screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

const std::string credit_line = "Zuzad Joinform v1.0 - Coded By Doza Rodevu [zuzad]";
const std::string empty_form = "{Enter*7}";
const std::string empty_essay = "{Enter*8}";
constexpr char faketime_library[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

e2e::RunResult run_joinform(const std::string& keys, const e2e::RunSetup& setup = {})
{
    return e2e::run_program("joinform",
                            {"--headless", "--no-sound-card", "--time-limit", "120", "--keys", keys,
                             "--text-dump", "screen.txt"},
                            setup);
}

// The file that answers 1 to 6 and the essay lines give.
std::string application_file(const std::vector<std::string>& form,
                             const std::vector<std::string>& essay = {})
{
    std::string file = "Zuzad - Application ! \r\n";
    for (std::size_t n = 0; n < 6; ++n) {
        file += (n < form.size() ? form[n] : "") + "\r\n";
    }
    file += "\r\nZuzad - Essay !\r\n";
    for (std::size_t n = 0; n < 8; ++n) {
        file += (n < essay.size() ? essay[n] : "") + "\r\n";
    }
    return file;
}

TEST(JoinformRun, EnterAloneEverywhereGivesThe71ByteFileAndTheCreditLine)
{
    const e2e::RunResult run = run_joinform(empty_form + empty_essay);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.file("zuzad!.app"), application_file({}));
    EXPECT_EQ(run.file("zuzad!.app").size(), 71u);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> screen = e2e::lines(run.file("screen.txt"));
    ASSERT_GE(screen.size(), 2u);
    EXPECT_EQ(screen[0], credit_line);
    for (std::size_t row = 1; row < screen.size(); ++row) {
        EXPECT_EQ(screen[row], "") << row;
    }
}

struct typed_case {
    const char* name;
    std::string keys;  // for the whole run
    std::string file;
};

TEST(JoinformRun, AnswersAreWrittenExactlyAsTyped)
{
    const typed_case cases[] = {
        {"abc in Handle", "abc" + empty_form + empty_essay, application_file({"abc"})},
        {"Up in Handle", "{Up}" + empty_form + empty_essay,
         application_file({std::string("\0H", 2)})},
        {"control and high codes", "{#0}{Esc}{Tab}{#128}{#200}{#255}" + empty_form + empty_essay,
         // the key for code 0 (Ctrl-2) reads as 0 and then its scan code, 3
         application_file({std::string("\0\x03\x1b\t\x80\xc8\xff", 7)})},
        {"backspace", "abx{Backspace}c{Enter}d{Backspace}{Backspace}{Enter*6}" + empty_essay,
         application_file({"abc"})},
        {"every field and the essay",
         "1{Enter}2{Enter}3{Enter}4{Enter}5{Enter}6{Enter}redo?{Enter}"
         "e1{Enter}e2{Enter}e3{Enter}e4{Enter}e5{Enter}e6{Enter}e7{Enter}e8{Enter}",
         application_file({"1", "2", "3", "4", "5", "6"},
                          {"e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"})},
    };
    for (const typed_case& c : cases) {
        const e2e::RunResult run = run_joinform(c.keys);
        ASSERT_EQ(run.exit_code, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.file("zuzad!.app"), c.file) << c.name;
    }
}

TEST(JoinformRun, EveryFieldStopsAtItsLongestAnswer)
{
    const std::string forty(40, 'x');
    std::string keys;
    for (int field = 0; field < 7 + 8; ++field) {
        keys += forty + "{Enter}";
    }
    const e2e::RunResult run = run_joinform(keys);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::string file = run.file("zuzad!.app");
    EXPECT_EQ(file.size(), 519u);
    const std::vector<std::string> essay(8, std::string(35, 'x'));
    EXPECT_EQ(file,
              application_file({std::string(31, 'x'), std::string(22, 'x'), std::string(31, 'x'),
                                std::string(21, 'x'), std::string(26, 'x'), std::string(37, 'x')},
                               essay));
}

struct redo_case {
    const char* redo;  // as typed into the redo field of the first pass
    bool again;
};

TEST(JoinformRun, RedoAnswersStartingWithYRepeatTheForm)
{
    const redo_case cases[] = {
        {"Y", true},  {"y", true},  {"Yes", true},
        {"N", false}, {"n", false}, {" y", false},
        {"x", false}, {"", false},  {"Y{Backspace}", false},
    };
    for (const redo_case& c : cases) {
        std::string keys = "first{Enter*6}" + std::string(c.redo) + "{Enter}";
        if (c.again) {
            keys += "second{Enter}{Enter*5}{Enter}";  // Enter alone on the redo field ends it
        }
        keys += "essay{Enter}{Enter*7}";
        const e2e::RunResult run = run_joinform(keys);
        ASSERT_EQ(run.exit_code, 0) << c.redo << ": " << run.err;
        EXPECT_EQ(run.file("zuzad!.app"),
                  application_file({c.again ? "second" : "first"}, {"essay"}))
            << c.redo;
    }
}

TEST(JoinformRun, AnExistingFileIsReplaced)
{
    e2e::RunSetup setup;
    setup.prepare = [](const fs::path& folder) {
        std::ofstream(folder / "zuzad!.app") << std::string(1000, '#');
    };
    const e2e::RunResult run = run_joinform(empty_form + empty_essay, setup);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.file("zuzad!.app"), application_file({}));
}

TEST(JoinformRun, AReadOnlyFileEndsTheRunWithError5AndStaysUnchanged)
{
    e2e::RunSetup setup;
    setup.prepare = [](const fs::path& folder) {
        std::ofstream(folder / "zuzad!.app") << "the old application";
        fs::permissions(folder / "zuzad!.app",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    };
    const e2e::RunResult run = run_joinform("abc" + empty_form + empty_essay, setup);
    EXPECT_EQ(run.exit_code, 5) << run.err;
    EXPECT_EQ(run.out, "Runtime error 5 at 0000:0A4E.\r\n");
    EXPECT_EQ(run.file("zuzad!.app"), "the old application");
    EXPECT_EQ(run.file("screen.txt").find(credit_line), std::string::npos);
}

// A file-size limit (ulimit -f) fills the disk at 40 bytes: the report still fits on standard
// output, the screen dump does not, and the run is not killed by the limit's signal.
TEST(JoinformRun, AFullDiskIs101AtTheCheckThatSeesIt)
{
    struct full_case {
        const char* name;
        std::string keys;
        std::string file;
        std::string report;
    };
    std::string long_form;
    for (int field = 0; field < 7; ++field) {
        long_form += std::string(40, 'x') + "{Enter}";
    }
    const std::string long_answer(40, 'x');
    const full_case cases[] = {
        // 71 bytes wait in the buffer until the close
        {"short file", empty_form + empty_essay, application_file({}),
         "Runtime error 101 at 0000:0B7A.\r\n"},
        // the first 128 bytes go out while answer 4 is written
        {"long answers", long_form + empty_essay, application_file({long_answer}),
         "Runtime error 101 at 0000:0ABF.\r\n"},
        // answers of 90 characters in all: byte 128 is the empty line's carriage return
        {"at the empty line", long_form.substr(0, 3 * 47) + "xxxxxx{Enter*4}" + empty_essay,
         application_file({long_answer}), "Runtime error 101 at 0000:0AE4.\r\n"},
        // 80 characters: byte 128 falls in the essay's title
        {"at the essay title",
         long_form.substr(0, 2 * 47) + std::string(27, 'x') + "{Enter*5}" + empty_essay,
         application_file({long_answer}), "Runtime error 101 at 0000:0B11.\r\n"},
        {"at an essay line", empty_form + std::string(40, 'x') + "{Enter}" + long_form,
         application_file({}), "Runtime error 101 at 0000:0B55.\r\n"},
    };
    for (const full_case& c : cases) {
        e2e::RunSetup setup;
        setup.file_size_limit = 40;
        const e2e::RunResult run = run_joinform(c.keys, setup);
        EXPECT_EQ(run.exit_code, 101) << c.name << ": " << run.err;
        EXPECT_EQ(run.out, c.report) << c.name;
        EXPECT_EQ(run.file("zuzad!.app"), c.file.substr(0, 40)) << c.name;
    }
}

// The form page at simulated second 4, with the host's clock of day pinned to time.
std::string form_page_at(const char* time)
{
    const e2e::ScopedEnvironment pinned(
        {{"LD_PRELOAD", faketime_library}, {"FAKETIME", time}, {"DONT_FAKE_MONOTONIC", "1"}});
    const e2e::RunResult run = e2e::run_program(
        "joinform", {"--headless", "--no-sound-card", "--time-limit", "60", "--keys",
                     "{wait 6}" + empty_form + empty_essay, "--capture", "4=form.png"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return run.file("form.png");
}

TEST(JoinformRun, TheGlyphsColoursComeFromTheDosClock)
{
    if (!fs::exists(faketime_library)) GTEST_SKIP() << "no " << faketime_library;
    const std::string at_noon = form_page_at("2026-12-30 12:00:00");
    ASSERT_FALSE(at_noon.empty());
    EXPECT_EQ(form_page_at("2026-12-30 12:00:00"), at_noon) << "the same time, the same colours";
    EXPECT_NE(form_page_at("2026-12-30 12:00:01"), at_noon) << "a second later, others";
}

TEST(JoinformRun, CtrlBreakInAFieldEndsWith255AndNoFile)
{
    const std::string at_form = "ab{Ctrl-Break}";
    const std::string at_essay = empty_form + "essay{Ctrl-Break}";
    for (const std::string& keys : {at_form, at_essay}) {
        const e2e::RunResult run = run_joinform(keys);
        EXPECT_EQ(run.exit_code, 255) << keys << ": " << run.err;
        EXPECT_FALSE(run.has_file("zuzad!.app")) << keys;
        EXPECT_EQ(run.out, "") << keys;
        EXPECT_EQ(run.file("screen.txt").find(credit_line), std::string::npos) << keys;
    }
}

// A script's Ctrl-Break comes once the keys before it were read: the form is through, the file
// is written, and only then does the break end the run.
TEST(JoinformRun, CtrlBreakAfterTheLastEnterComesOnlyOnceTheFileIsWritten)
{
    const e2e::RunResult run = run_joinform(empty_form + empty_essay + "{Ctrl-Break}");
    EXPECT_EQ(run.exit_code, 255) << run.err;
    EXPECT_EQ(run.file("zuzad!.app"), application_file({}));
}

}  // namespace
