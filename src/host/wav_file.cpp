#include "host/wav_file.h"

#include <algorithm>
#include <vector>

namespace host {

namespace {

void put16(std::ofstream& out, std::uint32_t v)
{
    const char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
    out.write(bytes, 2);
}

void put32(std::ofstream& out, std::uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

constexpr std::uint32_t header_size = 44;
constexpr std::int64_t most_samples = (0xFFFFFFFFll - header_size) / 2;

}  // namespace

WavFile::WavFile(const std::filesystem::path& path)
    : file_(path, std::ios::binary | std::ios::trunc)
{
    write_header();
}

WavFile::~WavFile()
{
    finish();
}

void WavFile::write_header()
{
    const auto data_bytes = static_cast<std::uint32_t>(samples_ * 2);
    file_.write("RIFF", 4);
    put32(file_, 36 + data_bytes);
    file_.write("WAVEfmt ", 8);
    put32(file_, 16);  // format chunk size
    put16(file_, 1);   // PCM
    put16(file_, 1);   // mono
    put32(file_, static_cast<std::uint32_t>(sim::opl_sample_rate));
    put32(file_, static_cast<std::uint32_t>(sim::opl_sample_rate * 2));
    put16(file_, 2);   // bytes per frame
    put16(file_, 16);  // bits per sample
    file_.write("data", 4);
    put32(file_, data_bytes);
}

void WavFile::take_samples(const std::int16_t* mono, std::size_t count)
{
    if (finished_) return;
    const auto room = static_cast<std::size_t>(most_samples - samples_);
    if (count > room) count = room;
    // Little-endian bytes, a block to a write: the stream's call per sample costs more than
    // the rest of the recording.
    constexpr std::size_t block = 2048;
    char bytes[2 * block];
    for (std::size_t done = 0; done < count; done += block) {
        const std::size_t n = std::min(block, count - done);
        for (std::size_t i = 0; i < n; ++i) {
            const auto v = static_cast<std::uint16_t>(mono[done + i]);
            bytes[2 * i] = static_cast<char>(v & 0xFF);
            bytes[2 * i + 1] = static_cast<char>(v >> 8);
        }
        file_.write(bytes, static_cast<std::streamsize>(2 * n));
    }
    samples_ += static_cast<std::int64_t>(count);
}

void WavFile::add_silence(std::int64_t count)
{
    const std::vector<std::int16_t> zeros(4096, 0);
    while (count > 0) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(count, 4096));
        take_samples(zeros.data(), n);
        count -= static_cast<std::int64_t>(n);
    }
}

void WavFile::finish()
{
    if (finished_) return;
    finished_ = true;
    file_.seekp(0);
    write_header();
    file_.close();
}

}  // namespace host
