// joinform's failures to write its application file: a folder in the way, a full disk, a
// write-protected disk. Each ends the run with the numbered report while the planar mode stays.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <regex>
#include <string>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

const std::string credit_line = "Zuzad Joinform v1.0 - Coded By Doza Rodevu [zuzad]";

// A small file system of its own on a folder, gone again with this object.
class TmpfsMount {
public:
    explicit TmpfsMount(const fs::path& at, const std::string& options) : at_(at)
    {
        if (mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) != 0) {
            error_ = std::strerror(errno);
        }
    }
    ~TmpfsMount()
    {
        if (error_.empty()) umount2(at_.c_str(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;
    // Why the mount failed; empty when it is in place.
    const std::string& error() const { return error_; }

private:
    fs::path at_;
    std::string error_;
};

// A whole run with some answers typed, in a folder of the harness or the given --dir.
e2e::RunResult run_to_the_file(const e2e::RunSetup& setup, const std::string& directory = ".")
{
    return e2e::run_program("joinform",
                            {"--headless", "--no-sound-card", "--time-limit", "60", "--keys",
                             "abc{Enter*7}essay{Enter*8}", "--dir", directory, "--text-dump",
                             "screen.txt", "--screenshot", "end.png"},
                            setup);
}

void expect_failed_write(const e2e::RunResult& run, int error)
{
    EXPECT_EQ(run.exit_code, error) << run.err;
    const std::regex report("Runtime error " + std::to_string(error) +
                            " at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n");
    EXPECT_TRUE(std::regex_match(run.out, report)) << run.out;
    EXPECT_EQ(run.file("screen.txt").find(credit_line), std::string::npos);
    // The planar mode stays on show, faded out.
    EXPECT_EQ(e2e::png_size(run.dir() / "end.png"), (e2e::ImageSize{640, 400}));
    const e2e::Picture end = e2e::read_picture(run.dir() / "end.png");
    int lit = 0;
    for (const std::uint32_t dot : end.dots) lit += dot != 0;
    EXPECT_EQ(lit, 0);
}

TEST(JoinformFailures, AFolderNamedLikeTheFileIsError5)
{
    e2e::RunSetup setup;
    setup.prepare = [](const fs::path& folder) { fs::create_directory(folder / "zuzad!.app"); };
    const e2e::RunResult run = run_to_the_file(setup);
    expect_failed_write(run, 5);
    EXPECT_TRUE(fs::is_directory(run.dir() / "zuzad!.app"));
}

// DOS has no links or special files: whatever of them stands in the way is refused like a
// folder, and nothing is written through a link, wherever it points.
TEST(JoinformFailures, ALinkOrAFifoInTheWayIsError5AndNothingIsWrittenThroughIt)
{
    const e2e::TempFolder elsewhere;
    const fs::path target = elsewhere.path() / "target.txt";
    const fs::path missing = elsewhere.path() / "created.txt";
    std::ofstream(target) << "someone else's";
    struct InTheWay {
        const char* name;
        std::function<void(const fs::path&)> put;
    };
    const InTheWay cases[] = {
        // opened for writing, it would wait for a reader for ever
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
        {"link to a file", [&](const fs::path& p) { fs::create_symlink(target, p); }},
        {"dangling link", [&](const fs::path& p) { fs::create_symlink(missing, p); }},
        {"link to a full device", [](const fs::path& p) { fs::create_symlink("/dev/full", p); }},
    };
    for (const InTheWay& c : cases) {
        SCOPED_TRACE(c.name);
        e2e::RunSetup setup;
        setup.prepare = [&](const fs::path& folder) { c.put(folder / "zuzad!.app"); };
        setup.wall_limit = std::chrono::seconds(30);
        const e2e::RunResult run = run_to_the_file(setup);
        expect_failed_write(run, 5);
    }
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's");
    EXPECT_FALSE(fs::exists(missing));
}

// Critical errors are numbered from 150 in DOS's order: write-protected 150, drive not ready
// 152, general failure 162. The create meets the host error through a preloaded library.
TEST(JoinformFailures, CriticalErrorsAreNumberedFrom150InDosOrder)
{
    struct critical_case {
        const char* name;
        int host_errno;
        int error;
    };
    const critical_case cases[] = {
        {"read-only file system", EROFS, 150},
        {"input/output error", EIO, 152},
        {"no such device", ENXIO, 152},
        {"an error DOS has no name for", EINVAL, 162},
    };
    for (const critical_case& c : cases) {
        SCOPED_TRACE(c.name);
        const e2e::RunResult run = [&] {
            const e2e::ScopedEnvironment failing(
                {{"LD_PRELOAD", FAILING_CREATE_LIBRARY},
                 {"E2E_CREATE_ERRNO", std::to_string(c.host_errno)}});
            return run_to_the_file({});
        }();
        expect_failed_write(run, c.error);
        EXPECT_EQ(run.out, "Runtime error " + std::to_string(c.error) + " at 0000:0A4E.\r\n");
        EXPECT_FALSE(run.has_file("zuzad!.app"));
    }
}

struct DiskCase {
    const char* name;
    std::string options;  // of the tmpfs mount
    bool fill;            // take up all of its room before the run
    int error;
};

TEST(JoinformFailures, AFullDiskIs101AndAWriteProtectedOne150)
{
    const DiskCase cases[] = {
        {"full", "size=4k", true, 101},
        {"write-protected", "size=64k,ro", false, 150},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        const e2e::TempFolder disk("e2e");
        const TmpfsMount mounted(disk.path(), c.options);
        if (!mounted.error().empty()) {
            GTEST_SKIP() << "cannot mount a tmpfs here (" << mounted.error() << ")";
        }
        if (c.fill) {
            std::ofstream(disk.path() / "filler", std::ios::binary) << std::string(4096, '#');
            ASSERT_EQ(fs::file_size(disk.path() / "filler"), 4096u);
        }
        const e2e::RunResult run = run_to_the_file({}, disk.path().string());
        expect_failed_write(run, c.error);
        // Created on the full disk, with nothing in it; never created on the protected one.
        EXPECT_EQ(fs::exists(disk.path() / "zuzad!.app"), c.fill);
        if (c.fill) {
            EXPECT_EQ(fs::file_size(disk.path() / "zuzad!.app"), 0u);
        }
    }
}

}  // namespace
