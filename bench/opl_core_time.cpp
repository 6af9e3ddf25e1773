// The OPL core alone, for the speed table's --wav rows: the wall time of making a run's samples
// with the same core the simulated card uses, fed the run's own register writes (its VGM file)
// at their moments, with nothing else around it.
//
// usage: opl_core_time SAMPLES VGM_FILE   (prints the seconds taken)
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" {
#include <adplug/nukedopl.h>
}

#include "sim/audio_sink.h"

namespace {

constexpr std::int64_t vgm_rate = 44100;

struct Write {
    std::int64_t sample;  // at the card's rate
    std::uint8_t reg;
    std::uint8_t value;
};

std::uint32_t get32(const std::vector<std::uint8_t>& data, std::size_t at)
{
    return data[at] | data[at + 1] << 8 | data[at + 2] << 16 | std::uint32_t{data[at + 3]} << 24;
}

// The register writes of a VGM file as this tool's recorder writes them (YM3812 and waits).
std::vector<Write> read_writes(const std::vector<std::uint8_t>& data)
{
    std::vector<Write> writes;
    std::int64_t waited = 0;
    std::size_t at = 0x34 + get32(data, 0x34);
    while (at < data.size()) {
        const std::uint8_t command = data[at];
        if (command == 0x5A && at + 2 < data.size()) {
            writes.push_back(
                {waited * sim::opl_sample_rate / vgm_rate, data[at + 1], data[at + 2]});
            at += 3;
        } else if (command == 0x61 && at + 2 < data.size()) {
            waited += data[at + 1] | data[at + 2] << 8;
            at += 3;
        } else if ((command & 0xF0) == 0x70) {
            waited += (command & 0x0F) + 1;
            at += 1;
        } else {
            break;  // 66h, the end
        }
    }
    return writes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: opl_core_time SAMPLES VGM_FILE\n", stderr);
        return 2;
    }
    const std::int64_t samples = std::stoll(argv[1]);
    std::ifstream file(argv[2], std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
    if (data.size() < 0x40) {
        std::fprintf(stderr, "opl_core_time: cannot read %s\n", argv[2]);
        return 1;
    }
    const std::vector<Write> writes = read_writes(data);
    static opl3_chip chip;
    const auto start = std::chrono::steady_clock::now();
    OPL3_Reset(&chip, static_cast<Bit32u>(sim::opl_sample_rate));
    std::size_t next = 0;
    std::int64_t sum = 0;
    for (std::int64_t i = 0; i < samples; ++i) {
        for (; next < writes.size() && writes[next].sample <= i; ++next)
            OPL3_WriteReg(&chip, writes[next].reg, writes[next].value);
        Bit16s stereo[2];
        OPL3_Generate(&chip, stereo);
        sum += stereo[0];
    }
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
    std::printf("%.6f %lld\n", taken.count(), static_cast<long long>(sum & 1));
    return 0;
}
