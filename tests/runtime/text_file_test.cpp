#include "runtime/text_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "sim/machine.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

class TextFile : public ::testing::Test {
protected:
    test_support::TempFolder temp{"text_file"};
    const fs::path folder = temp.path();
    std::optional<sim::Machine> m;
    text_file file{};

    void SetUp() override
    {
        sim::MachineConfig config;
        config.directory = folder;
        m.emplace(config);
    }

    void TearDown() override { m.reset(); }

    std::string contents(const char* name)
    {
        std::ifstream in(folder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
};

TEST_F(TextFile, BytesReachTheDiskWhenTheBufferFillsAndAtTheClose)
{
    ASSERT_EQ(create_text_file(file, "out.txt"), 0);
    counted_string chunk{};
    chunk.length = 100;
    for (int i = 0; i < 100; ++i) {
        chunk.text[i] = static_cast<std::uint8_t>(i * 3);  // every code, 0 and 13 included
    }
    ASSERT_EQ(write_file_text(file, chunk), 0);
    chunk.length = 25;
    ASSERT_EQ(write_file_text(file, chunk), 0);
    ASSERT_EQ(write_file_line_end(file), 0);  // 127 bytes
    EXPECT_EQ(fs::file_size(folder / "out.txt"), 0u);
    ASSERT_EQ(write_file_line_end(file), 0);  // 128: one bufferful goes out, 1 byte waits
    EXPECT_EQ(fs::file_size(folder / "out.txt"), 128u);
    ASSERT_EQ(close_text_file(file), 0);

    std::string expected;
    for (int i = 0; i < 100; ++i) expected += static_cast<char>(i * 3);
    for (int i = 0; i < 25; ++i) expected += static_cast<char>(i * 3);
    expected += "\r\n\r\n";
    EXPECT_EQ(contents("out.txt"), expected);
}

TEST_F(TextFile, CreateEmptiesAnExistingFile)
{
    std::ofstream(folder / "old.txt") << "something long that was there";
    ASSERT_EQ(create_text_file(file, "old.txt"), 0);
    ASSERT_EQ(write_file_text(file, make_counted_string("new")), 0);
    ASSERT_EQ(close_text_file(file), 0);
    EXPECT_EQ(contents("old.txt"), "new");
}

TEST_F(TextFile, CreateForgetsTheFileBefore)
{
    ASSERT_EQ(create_text_file(file, "a.txt"), 0);
    EXPECT_EQ(write_file_text(file, make_counted_string("old")), 0);
    ASSERT_EQ(create_text_file(file, "b.txt"), 0);
    EXPECT_EQ(write_file_text(file, make_counted_string("new")), 0);
    EXPECT_EQ(close_text_file(file), 0);
    EXPECT_EQ(contents("b.txt"), "new") << "nothing of a.txt's buffer";

    ASSERT_EQ(create_text_file(file, "c.txt"), 0);
    fs::create_directory(folder / "d.txt");
    EXPECT_EQ(create_text_file(file, "d.txt"), 5);
    EXPECT_EQ(write_file_text(file, make_counted_string("x")), 103) << "c.txt is not written";
}

TEST_F(TextFile, ReadOnlyFileIsAccessDenied)
{
    std::ofstream(folder / "ro.txt") << "keep";
    fs::permissions(folder / "ro.txt", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(create_text_file(file, "ro.txt"), 5);
    EXPECT_EQ(write_file_text(file, make_counted_string("x")), 103);
    EXPECT_EQ(close_text_file(file), 103);
    EXPECT_EQ(contents("ro.txt"), "keep");
}

// A disk that takes nothing more, while this lives: a file-size limit of 0 bytes.
class FullDisk {
public:
    FullDisk()
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit none = saved_;
        none.rlim_cur = 0;
        setrlimit(RLIMIT_FSIZE, &none);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &saved_); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit saved_{};
};

TEST_F(TextFile, AFullDiskShowsAtTheWriteThatFillsTheBufferOrAtTheClose)
{
    const FullDisk full;
    counted_string chunk{};
    chunk.length = 127;
    ASSERT_EQ(create_text_file(file, "full.txt"), 0);
    EXPECT_EQ(write_file_text(file, chunk), 0);
    EXPECT_EQ(write_file_line_end(file), 101);
    EXPECT_EQ(close_text_file(file), 0);  // nothing was left to write

    ASSERT_EQ(create_text_file(file, "full.txt"), 0);
    EXPECT_EQ(write_file_text(file, make_counted_string("short")), 0);
    EXPECT_EQ(close_text_file(file), 101);
    EXPECT_EQ(write_file_text(file, make_counted_string("x")), 103);
}

TEST_F(TextFile, AnEmptyWriteToAClosedFileIsStillAnError)
{
    EXPECT_EQ(write_file_text(file, make_counted_string("")), 103);
    EXPECT_EQ(write_file_line_end(file), 103);
}

}  // namespace
