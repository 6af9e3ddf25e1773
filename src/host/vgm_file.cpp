#include "host/vgm_file.h"

#include <algorithm>

#include "pc/opl_registers.h"
#include "sim/opl_synth.h"

namespace host {

namespace {

constexpr std::size_t header_size = 0x80;
constexpr std::uint32_t ym3812_clock = 3579545;

void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

VgmFile::VgmFile(const std::filesystem::path& path, sim::picoseconds start)
    : file_(path), start_(start)
{
}

VgmFile::~VgmFile()
{
    if (!finished_) finish(start_);
}

void VgmFile::wait_until(sim::picoseconds time)
{
    const std::int64_t due = sim::samples_before(time - start_, vgm_sample_rate);
    std::int64_t wait = due - samples_written_;
    while (wait > 0) {
        const auto n = static_cast<std::uint16_t>(std::min<std::int64_t>(wait, 0xFFFF));
        if (n <= 16) {
            commands_.push_back(static_cast<std::uint8_t>(0x70 + n - 1));
        } else {
            commands_.push_back(0x61);
            commands_.push_back(static_cast<std::uint8_t>(n & 0xFF));
            commands_.push_back(static_cast<std::uint8_t>(n >> 8));
        }
        wait -= n;
        samples_written_ += n;
    }
}

void VgmFile::register_written(sim::picoseconds time, std::uint8_t reg, std::uint8_t value)
{
    // The timers make no sound; a player of the file has no use for them. The test register
    // holds the wave select enable.
    if (finished_ || (reg != opl_test && !sim::is_opl2_sound_register(reg))) return;
    wait_until(time);
    commands_.insert(commands_.end(), {0x5A, reg, value});
}

bool VgmFile::finish(sim::picoseconds end)
{
    if (finished_) return ok();
    finished_ = true;
    wait_until(std::max(end, start_));
    commands_.push_back(0x66);

    std::vector<std::uint8_t> header(header_size, 0);
    std::copy_n("Vgm ", 4, header.begin());
    put32(header, 0x04, static_cast<std::uint32_t>(header_size + commands_.size() - 4));
    put32(header, 0x08, 0x151);
    put32(header, 0x18, static_cast<std::uint32_t>(samples_written_));
    put32(header, 0x34, static_cast<std::uint32_t>(header_size - 0x34));
    put32(header, 0x50, ym3812_clock);
    file_.write(header.data(), header.size());
    file_.write(commands_.data(), commands_.size());
    return file_.close();
}

}  // namespace host
