#include "host/wav_file.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>

#include "sim/audio_sink.h"

namespace host {

namespace {

constexpr std::int64_t most_samples = (0xFFFFFFFFll - wav_header_size) / 2;
constexpr std::size_t flush_bytes = 1 << 16;
constexpr std::uint32_t streamed_data_bytes = 0xFFFFFFFF - 36;

constexpr void put(std::array<std::uint8_t, wav_header_size>& header, std::size_t at,
                   std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) header[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The recording an interrupt must complete: the signal handler may touch only these.
std::atomic<int> interrupted_fd{-1};
std::atomic<std::uint32_t> interrupted_data_bytes{0};
struct sigaction previous_int {};
struct sigaction previous_term {};

extern "C" void finish_on_signal(int signal_number)
{
    const int fd = interrupted_fd.exchange(-1);
    if (fd >= 0) {
        const std::uint32_t data = interrupted_data_bytes.load();
        const auto header = wav_header(data);
        // Both are async-signal-safe; the file ends where its header says.
        [[maybe_unused]] const int cut =
            ::ftruncate(fd, static_cast<off_t>(wav_header_size + data));
        [[maybe_unused]] const ssize_t put = ::pwrite(fd, header.data(), header.size(), 0);
    }
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void watch_signals(int fd)
{
    interrupted_data_bytes = 0;
    interrupted_fd = fd;
    struct sigaction action {};
    action.sa_handler = finish_on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_int);
    sigaction(SIGTERM, &action, &previous_term);
}

void unwatch_signals()
{
    interrupted_fd = -1;
    sigaction(SIGINT, &previous_int, nullptr);
    sigaction(SIGTERM, &previous_term, nullptr);
}

}  // namespace

std::array<std::uint8_t, wav_header_size> wav_header(std::uint32_t data_bytes)
{
    std::array<std::uint8_t, wav_header_size> header{};
    constexpr std::uint8_t riff[] = {'R', 'I', 'F', 'F'};
    constexpr std::uint8_t wave_fmt[] = {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    constexpr std::uint8_t data[] = {'d', 'a', 't', 'a'};
    std::copy(std::begin(riff), std::end(riff), header.begin());
    put(header, 4, 36 + data_bytes, 4);
    std::copy(std::begin(wave_fmt), std::end(wave_fmt), header.begin() + 8);
    put(header, 16, 16, 4);  // format chunk size
    put(header, 20, 1, 2);   // PCM
    put(header, 22, 1, 2);   // mono
    put(header, 24, static_cast<std::uint32_t>(sim::opl_sample_rate), 4);
    put(header, 28, static_cast<std::uint32_t>(sim::opl_sample_rate * 2), 4);
    put(header, 32, 2, 2);   // bytes per frame
    put(header, 34, 16, 2);  // bits per sample
    std::copy(std::begin(data), std::end(data), header.begin() + 36);
    put(header, 40, data_bytes, 4);
    return header;
}

WavFile::WavFile(const std::filesystem::path& path) : file_(path)
{
    // The header goes out with the first samples: a failure to write shows after the run. A
    // pipe's header cannot be filled in later: it says "as long as it goes", as streams do.
    const auto header = wav_header(file_.seekable() ? 0 : streamed_data_bytes);
    pending_.reserve(flush_bytes);
    pending_.assign(header.begin(), header.end());
    if (file_.ok() && file_.seekable()) watch_signals(file_.descriptor());
}

WavFile::~WavFile()
{
    finish();
}

void WavFile::take_samples(const std::int16_t* mono, std::size_t count)
{
    if (finished_) return;
    const auto room = static_cast<std::size_t>(most_samples - samples_);
    count = std::min(count, room);
    for (std::size_t i = 0; i < count; ++i) {
        const auto sample = static_cast<std::uint16_t>(mono[i]);
        pending_.push_back(static_cast<std::uint8_t>(sample & 0xFF));
        pending_.push_back(static_cast<std::uint8_t>(sample >> 8));
    }
    samples_ += static_cast<std::int64_t>(count);
    if (pending_.size() >= flush_bytes) flush();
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

void WavFile::flush()
{
    file_.write(pending_.data(), pending_.size());
    pending_.clear();
    // Whole samples only: a write cut short leaves half of one, which the header leaves out.
    interrupted_data_bytes = static_cast<std::uint32_t>(data_bytes());
}

std::uint64_t WavFile::data_bytes() const
{
    return file_.size() < wav_header_size ? 0 : (file_.size() - wav_header_size) & ~1ull;
}

bool WavFile::finish()
{
    if (finished_) return ok();
    finished_ = true;
    if (file_.descriptor() >= 0) flush();
    if (file_.descriptor() >= 0 && file_.seekable()) {
        unwatch_signals();
        const std::uint64_t data = data_bytes();
        if (!ok()) file_.truncate(wav_header_size + data);
        const auto header = wav_header(static_cast<std::uint32_t>(data));
        file_.write_at(0, header.data(), header.size());
    }
    return file_.close();
}

}  // namespace host
