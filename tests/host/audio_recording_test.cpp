#include "host/audio_recording.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "sim/adlib.h"
#include "temp_folder.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using sim::AdlibCard;
using sim::Clock;
using sim::from_seconds;
using sim::ps_per_us;

std::vector<std::uint8_t> read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

std::uint16_t le16(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

class RecorderTest : public ::testing::Test {
protected:
    test_support::TempFolder temp{"audio_recording"};
    const fs::path dir = temp.path();
    Clock clock;
    AdlibCard card{clock};

    void write(std::uint8_t reg, std::uint8_t value)
    {
        card.write_port(0x388, reg);
        card.write_port(0x389, value);
    }
};

TEST_F(RecorderTest, WavHoldsMonoPcmOfTheRecordedTime)
{
    clock.now = from_seconds(0.5);  // begun mid-run: the file starts there
    AudioRecording recording(&card, clock, dir / "out.wav", std::nullopt);
    ASSERT_EQ(recording.error(), "");
    write(0xB0, 0x32);
    clock.now = from_seconds(2.5);
    recording.finish();

    const auto b = read_bytes(dir / "out.wav");
    ASSERT_EQ(b.size(), 44u + 2 * 2 * 49716);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(le16(b, 20), 1);  // PCM
    EXPECT_EQ(le16(b, 22), 1);  // mono
    EXPECT_EQ(le32(b, 24), 49716u);
    EXPECT_EQ(le32(b, 28), 2u * 49716);
    EXPECT_EQ(le16(b, 34), 16);
    EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
    EXPECT_EQ(le32(b, 40), 2u * 2 * 49716);
}

TEST_F(RecorderTest, WithoutACardTheWavHoldsTheRunsSilence)
{
    AudioRecording recording(nullptr, clock, dir / "out.wav", std::nullopt);
    clock.now = from_seconds(1.0);
    recording.finish();
    const auto b = read_bytes(dir / "out.wav");
    ASSERT_EQ(b.size(), 44u + 2 * 49716);
    EXPECT_TRUE(std::all_of(b.begin() + 44, b.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST_F(RecorderTest, VgmHoldsTheWritesWithWaitsFromAbsoluteTime)
{
    write(0x20, 0x01);  // before the recording: told first, at its start
    clock.now = from_seconds(0.25);
    AudioRecording recording(&card, clock, std::nullopt, dir / "out.vgm");
    clock.now += from_seconds(1.0);
    write(0xA0, 0x44);
    write(0x04, 0x80);  // a timer: no sound, not recorded
    clock.now += 10 * ps_per_us;
    write(0xB0, 0x32);
    clock.now = from_seconds(3.25);
    recording.finish();

    const auto b = read_bytes(dir / "out.vgm");
    ASSERT_GE(b.size(), 0x80u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "Vgm ");
    EXPECT_EQ(le32(b, 0x04), b.size() - 4);
    EXPECT_EQ(le32(b, 0x08), 0x151u);
    EXPECT_EQ(le32(b, 0x18), 3u * 44100);  // total samples
    EXPECT_EQ(le32(b, 0x34), 0x80u - 0x34);
    EXPECT_EQ(le32(b, 0x50), 3579545u);

    // told the earlier register; 44100 samples of wait; A0h; the 04h write left out; 10 us
    // later lies in the next sample: one sample of wait, B0h
    const std::vector<std::uint8_t> expected = {0x5A, 0x20, 0x01, 0x61, 0x44, 0xAC, 0x5A,
                                                0xA0, 0x44, 0x70, 0x5A, 0xB0, 0x32};
    const std::vector<std::uint8_t> commands(b.begin() + 0x80, b.end());
    ASSERT_GE(commands.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::uint8_t>(commands.begin(), commands.begin() + 13), expected);
    // the waits that follow add up to the end of the recording, then the end mark
    std::uint32_t waited = 44101;
    std::size_t i = 13;
    while (i < commands.size() && commands[i] != 0x66) {
        if (commands[i] == 0x61) {
            waited += le16(commands, i + 1);
            i += 3;
        } else {
            ASSERT_EQ(commands[i] & 0xF0, 0x70);
            waited += (commands[i] & 0x0F) + 1u;
            ++i;
        }
    }
    EXPECT_EQ(waited, 3u * 44100);
    EXPECT_EQ(i, commands.size() - 1);
}

// The header says what is on disk, however the recording ends: a write that fails part-way
// (here at a file size limit), or SIGTERM in the middle of a run.
TEST_F(RecorderTest, AWavCutShortHasAHeaderThatMatchesItsData)
{
    const fs::path file = dir / "cut.wav";
    std::vector<std::string> errors;
    {
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = saved;
        small.rlim_cur = 100001;  // mid-sample
        setrlimit(RLIMIT_FSIZE, &small);
        AudioRecording recording(&card, clock, file, std::nullopt);
        write(0xB0, 0x32);
        clock.now = from_seconds(3.0);
        errors = recording.finish();
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, old_handler);
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("cannot write " + file.string() + ": ", 0), 0u) << errors[0];
    const auto b = read_bytes(file);
    ASSERT_EQ(b.size(), 100000u) << "whole samples only";
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(le32(b, 40), b.size() - 44);
}

TEST_F(RecorderTest, AWavEndedBySigtermHasAHeaderThatMatchesItsData)
{
    const fs::path file = dir / "killed.wav";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AudioRecording recording(&card, clock, file, std::nullopt);
        write(0xB0, 0x32);
        clock.now = from_seconds(1.0);
        card.flush();  // the samples up to now reach the file
        raise(SIGTERM);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the signal still ends the process";
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    const auto b = read_bytes(file);
    ASSERT_GT(b.size(), 44u) << "samples were on disk when the signal came";
    EXPECT_EQ(le32(b, 4), b.size() - 8);
    EXPECT_EQ(le32(b, 40), b.size() - 44);
}

// A pipe's header cannot be filled in at the end: it says "as long as the stream goes".
TEST_F(RecorderTest, AWavIntoAPipeIsAStream)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    {
        AudioRecording recording(&card, clock, "/dev/fd/" + std::to_string(ends[1]), std::nullopt);
        clock.now = from_seconds(0.1);
        EXPECT_TRUE(recording.finish().empty());
    }
    close(ends[1]);
    std::vector<std::uint8_t> b;
    std::uint8_t chunk[4096];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;)
        b.insert(b.end(), chunk, chunk + n);
    close(ends[0]);
    ASSERT_EQ(b.size(), 44u + 2 * 4972);
    EXPECT_EQ(le32(b, 4), 0xFFFFFFFFu);
    EXPECT_EQ(le32(b, 40), 0xFFFFFFFFu - 36);
}

TEST_F(RecorderTest, ANamedPipeNobodyReadsIsRefusedNotWaitedFor)
{
    const fs::path fifo = dir / "fifo.wav";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    AudioRecording recording(&card, clock, fifo, std::nullopt);
    EXPECT_EQ(recording.error(), "cannot write " + fifo.string() + ": No such device or address");
}

TEST_F(RecorderTest, AFileThatCannotBeOpenedIsReported)
{
    AudioRecording recording(&card, clock, dir / "missing" / "out.wav", std::nullopt);
    EXPECT_NE(recording.error(), "");
}

}  // namespace
}  // namespace host
