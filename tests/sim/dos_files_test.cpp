#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "pc/pc.h"
#include "sim/dos.h"
#include "sim/dos_errors.h"
#include "sim/machine.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DosFiles : public ::testing::Test {
protected:
    ~DosFiles() override
    {
        if (!mount_point.empty()) umount2(mount_point.c_str(), MNT_DETACH);
    }

    // A small file system of its own at folder/mnt, where the machine lets us mount one.
    bool mount_tmpfs(const char* options)
    {
        mount_point = folder / "mnt";
        fs::create_directory(mount_point);
        if (mount("tmpfs", mount_point.c_str(), "tmpfs", 0, options) != 0) {
            reason = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            mount_point.clear();
            return false;
        }
        return true;
    }

    test_support::TempFolder temp{"dos_files"};
    const fs::path folder = temp.path();
    fs::path mount_point;
    std::string reason;
};

TEST_F(DosFiles, CreateWriteCloseReachTheHostFolderAndCreateEmptiesAnOldFile)
{
    std::ofstream(folder / "zuzad!.app") << "an older and longer content";
    sim::Machine m({true, folder});
    const dos_result created = dos_create("zuzad!.app");
    ASSERT_EQ(created.error, 0);
    EXPECT_GE(created.value, 5);
    const dos_result other = dos_create("other.txt");
    EXPECT_NE(other.value, created.value);
    EXPECT_EQ(dos_write(created.value, "ab\r\n\0\x1b", 6).value, 6);
    EXPECT_EQ(read_file(folder / "zuzad!.app"), std::string("ab\r\n\0\x1b", 6))
        << "writes go straight through";
    EXPECT_EQ(dos_close(created.value).error, 0);
    EXPECT_EQ(dos_close(created.value).error, sim::dos_error::invalid_handle);
    EXPECT_EQ(dos_write(created.value, "x", 1).error, sim::dos_error::invalid_handle);
    EXPECT_EQ(dos_close(other.value).error, 0);
}

TEST_F(DosFiles, NamesAreCaseBlindAsOnDos)
{
    std::ofstream(folder / "ZUZAD!.APP") << "old";
    sim::Machine m({true, folder});
    const dos_result created = dos_create("zuzad!.app");
    ASSERT_EQ(created.error, 0);
    dos_close(created.value);
    EXPECT_EQ(read_file(folder / "ZUZAD!.APP"), "");
    EXPECT_FALSE(fs::exists(folder / "zuzad!.app")) << "no second file beside the first";
}

TEST_F(DosFiles, RefusesAnythingButABareName)
{
    fs::create_directory(folder / "sub");
    sim::Machine m({true, folder / "sub"});
    for (const char* name : {"../escape.txt", "..", "..app", "sub/x.txt", "C:x.txt", "a\\b.txt", "",
                             "*.app", "a|b", "a\tb"}) {
        EXPECT_EQ(dos_create(name).error, sim::dos_error::path_not_found) << name;
    }
    EXPECT_FALSE(fs::exists(folder / "escape.txt"));
}

TEST_F(DosFiles, AReadOnlyFileOrAFolderInTheWayIsAccessDeniedEvenForRoot)
{
    std::ofstream(folder / "locked.app") << "keep";
    fs::permissions(folder / "locked.app",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::create_directory(folder / "zuzad!.app");
    sim::Machine m({true, folder});
    EXPECT_EQ(dos_create("locked.app").error, sim::dos_error::access_denied);
    EXPECT_EQ(read_file(folder / "locked.app"), "keep");
    EXPECT_EQ(dos_create("zuzad!.app").error, sim::dos_error::access_denied);
}

// A socket file at path, left behind when the descriptor closes.
bool make_socket_file(const fs::path& path)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool made =
        fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    return made;
}

TEST_F(DosFiles, ALinkOrASpecialFileInTheWayIsAccessDeniedAndNeverWrittenThrough)
{
    const fs::path elsewhere = folder / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_directory(folder / "dos");
    std::ofstream(elsewhere / "target.txt") << "keep";
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> put;
    };
    const Case cases[] = {
        {"FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0666), 0); }},
        {"socket", [](const fs::path& p) { ASSERT_TRUE(make_socket_file(p)); }},
        {"link to a file",
         [&](const fs::path& p) { fs::create_symlink(elsewhere / "target.txt", p); }},
        {"dangling link", [&](const fs::path& p) { fs::create_symlink(elsewhere / "new.txt", p); }},
        {"link to a full device", [](const fs::path& p) { fs::create_symlink("/dev/full", p); }},
        {"link to a folder",
         [&](const fs::path& p) { fs::create_directory_symlink(elsewhere, p); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Upper case on the host: the case-blind lookup finds it all the same.
        const fs::path in_the_way = folder / "dos" / "ZUZAD!.APP";
        c.put(in_the_way);
        sim::Machine m({true, folder / "dos"});
        alarm(30);  // a FIFO opened for writing would wait for a reader for ever
        EXPECT_EQ(dos_create("zuzad!.app").error, sim::dos_error::access_denied);
        alarm(0);
        EXPECT_NE(fs::symlink_status(in_the_way).type(), fs::file_type::regular);
        fs::remove(in_the_way);
    }
    EXPECT_EQ(read_file(elsewhere / "target.txt"), "keep");
    EXPECT_FALSE(fs::exists(elsewhere / "new.txt"));
    sim::Machine m({true, folder / "dos"});
    EXPECT_EQ(dos_create("zuzad!.app").error, 0) << "nothing in the way now";
}

TEST_F(DosFiles, AFullDiskIsAShortWriteWithoutAnError)
{
    if (!mount_tmpfs("size=8k")) GTEST_SKIP() << reason;
    sim::Machine m({true, mount_point});
    const dos_result created = dos_create("big.dat");
    ASSERT_EQ(created.error, 0);
    static const char block[4096] = {};
    std::uint32_t total = 0;
    dos_result written{};
    do {
        written = dos_write(created.value, block, sizeof block);
        ASSERT_EQ(written.error, 0);
        total += written.value;
    } while (written.value == sizeof block && total < 1 << 20);
    EXPECT_LT(written.value, sizeof block);
    EXPECT_EQ(fs::file_size(mount_point / "big.dat"), total);
    EXPECT_EQ(dos_close(created.value).error, 0);
}

TEST_F(DosFiles, AFileSizeLimitIsAFullDiskNotTheEndOfTheProcess)
{
    sim::Machine m({true, folder});
    const dos_result created = dos_create("big.dat");
    ASSERT_EQ(created.error, 0);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = 1000;  // as ulimit -f sets it
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    static const char block[4096] = {};
    const dos_result first = dos_write(created.value, block, sizeof block);
    const dos_result second = dos_write(created.value, block, sizeof block);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(first.error, 0);
    EXPECT_EQ(first.value, 1000);
    EXPECT_EQ(second.error, 0);
    EXPECT_EQ(second.value, 0);
    EXPECT_EQ(dos_close(created.value).error, 0);
    EXPECT_EQ(fs::file_size(folder / "big.dat"), 1000u);
}

TEST_F(DosFiles, AReadOnlyFileSystemIsWriteProtected)
{
    if (!mount_tmpfs("size=64k")) GTEST_SKIP() << reason;
    std::ofstream(mount_point / "zuzad!.app") << "old";
    if (mount(nullptr, mount_point.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "cannot remount read-only: " << std::strerror(errno);
    sim::Machine m({true, mount_point});
    EXPECT_EQ(dos_create("zuzad!.app").error, sim::dos_error::write_protected);
    EXPECT_EQ(dos_create("new.app").error, sim::dos_error::write_protected);
}

TEST(DosErrorTable, MapsHostErrorsAsDosWouldReportThem)
{
    using sim::DosCall;
    struct Case {
        DosCall call;
        int host;
        std::uint16_t code;
        bool disk_full;
    };
    const Case cases[] = {
        {DosCall::create, EACCES, 5, false}, {DosCall::create, EPERM, 5, false},
        {DosCall::create, EISDIR, 5, false}, {DosCall::create, ENOENT, 3, false},
        {DosCall::create, EMFILE, 4, false}, {DosCall::write, EBADF, 6, false},
        {DosCall::write, ENOSPC, 0, true},   {DosCall::write, EDQUOT, 0, true},
        {DosCall::write, EFBIG, 0, true},    {DosCall::create, ENOSPC, 5, false},
        {DosCall::close, ENOSPC, 29, false}, {DosCall::write, EROFS, 19, false},
        {DosCall::create, EROFS, 19, false}, {DosCall::write, EIO, 21, false},
        {DosCall::close, EIO, 21, false},    {DosCall::write, ENODEV, 21, false},
        {DosCall::write, ENXIO, 21, false},  {DosCall::write, EPROTO, 31, false},
    };
    for (const Case& c : cases) {
        const sim::DosFailure failure = sim::dos_failure(c.call, c.host);
        EXPECT_EQ(failure.code, c.code) << std::strerror(c.host);
        EXPECT_EQ(failure.disk_full, c.disk_full) << std::strerror(c.host);
    }
}

TEST(DosConsole, StandardOutputAndTheClock)
{
    sim::Machine m;
    m.dos().capture_standard_output(true);
    EXPECT_EQ(dos_write(dos_stdout, "Runtime error", 13).value, 13);
    EXPECT_EQ(m.dos().captured_output(), "Runtime error");
    const dos_time t = dos_get_time();
    EXPECT_LT(t.hours, 24);
    EXPECT_LT(t.minutes, 60);
    EXPECT_LT(t.seconds, 60);
    EXPECT_LT(t.hundredths, 100);
}

TEST(DosExit, EndsTheRunWithItsCode)
{
    sim::Machine m;
    struct Idle : sim::FrontEnd {
        void on_frame(sim::Machine&, const sim::Frame*) override {}
    } idle;
    EXPECT_EQ(m.run([] { dos_exit(42); }, idle), 42);
    EXPECT_EQ(m.run([] {}, idle), 0);
}

}  // namespace
