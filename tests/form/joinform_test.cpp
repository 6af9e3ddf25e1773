#include "form/joinform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "../hsc/chip_log.h"
#include "form_keys.h"
#include "sim/adlib.h"
#include "sim/front_end.h"
#include "sim/keyboard.h"
#include "sim/machine.h"
#include "temp_folder.h"

namespace {

using namespace form_test;
namespace fs = std::filesystem;

class QuietFrontEnd : public sim::FrontEnd {
public:
    void on_frame(sim::Machine&, const sim::Frame*) override {}
};

struct pan {
    std::uint16_t start;
    std::uint8_t pel;
};

// Every pan_to of a run, from the CRTC start address writes and the attribute writes after them.
std::vector<pan> pans_of(const std::vector<sim::PortAccess>& log)
{
    std::vector<pan> pans;
    std::uint8_t crtc_index = 0;
    int attribute_writes = 0;
    for (const sim::PortAccess& a : log) {
        if (!a.write) continue;
        if (a.port == 0x3D4 && !a.wide) {
            crtc_index = static_cast<std::uint8_t>(a.value);
        } else if (a.port == 0x3D5 && crtc_index == 0x0C) {
            pans.push_back({static_cast<std::uint16_t>(a.value << 8), 0});
            attribute_writes = 0;
        } else if (a.port == 0x3D5 && crtc_index == 0x0D && !pans.empty()) {
            pans.back().start = static_cast<std::uint16_t>(pans.back().start | a.value);
        } else if (a.port == 0x3C0 && !pans.empty() && ++attribute_writes == 2) {
            pans.back().pel = static_cast<std::uint8_t>(a.value);
        }
    }
    return pans;
}

// The palette passes of a run in order: every sweep over the 256 DAC entries, named by kind
// ("out": from 255 down; "black": all zero; "in": from 0 up), with how many came in a row.
struct palette_run {
    std::string kind;
    int sweeps;
    sim::picoseconds first;  // the first write of the first sweep
    sim::picoseconds last;   // the last write of the last sweep
    bool operator==(const palette_run& o) const { return kind == o.kind && sweeps == o.sweeps; }
};

std::ostream& operator<<(std::ostream& out, const palette_run& r)
{
    return out << r.kind << " x" << r.sweeps;
}

std::vector<palette_run> palette_runs(const std::vector<sim::PortAccess>& log)
{
    struct entry {
        int index;
        int sum;
        sim::picoseconds time;
    };
    std::vector<entry> entries;
    for (const sim::PortAccess& a : log) {
        if (!a.write) continue;
        if (a.port == 0x3C8) entries.push_back({a.value, 0, a.time});
        if (a.port == 0x3C9 && !entries.empty()) {
            entries.back().sum += a.value;
            entries.back().time = a.time;
        }
    }
    std::vector<palette_run> runs;
    for (std::size_t i = 0; i + 256 <= entries.size(); i += 256) {
        const bool down = entries[i].index == 255;
        int sum = 0;
        for (std::size_t k = 0; k < 256; ++k) {
            EXPECT_EQ(entries[i + k].index, down ? 255 - int(k) : int(k)) << "sweep at " << i;
            sum += entries[i + k].sum;
        }
        const std::string kind = down ? "out" : sum == 0 ? "black" : "in";
        if (runs.empty() || runs.back().kind != kind) {
            runs.push_back({kind, 0, entries[i].time, 0});
        }
        ++runs.back().sweeps;
        runs.back().last = entries[i + 255].time;
    }
    EXPECT_EQ(entries.size() % 256, 0u) << "a sweep left unfinished";
    return runs;
}

// One whole run that asks to redo the form once, with the sound card and every port logged.
TEST(JoinformMain, AWholeRunFadesPagesInFromBlackAndTheMusicOutWithTheScreen)
{
    const fs::path folder =
        fs::temp_directory_path() / ("joinform_run_" + std::to_string(getpid()));
    fs::create_directories(folder);
    sim::MachineConfig config;
    config.directory = folder;
    sim::Machine m(config);
    m.keyboard().set_script(typed("\n\n\n\n\n\ny\n" + std::string(7 + 8, '\n')));
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    QuietFrontEnd front_end;
    EXPECT_EQ(m.run(joinform_main, front_end), 0);
    m.set_port_log(nullptr);

    // The text screen fades out; each pass of the form is drawn on black, then fades in.
    const std::vector<palette_run> runs = palette_runs(log);
    const std::vector<palette_run> expected = {{"out", 60, 0, 0}, {"black", 1, 0, 0},
                                               {"in", 64, 0, 0},  {"black", 1, 0, 0},
                                               {"in", 64, 0, 0},  {"out", 60, 0, 0}};
    ASSERT_EQ(runs, expected);

    // The music fades with the last fade-out: every tick lowers the carriers' levels.
    int level_writes = 0;
    int last_level = -1;
    for (const ChipWrite& w : chip_writes(log)) {
        if (w.reg != 0x43 || w.time < runs.back().first || w.time > runs.back().last) continue;
        ++level_writes;
        EXPECT_GE(w.value & 0x3F, last_level) << "the music only gets quieter";
        last_level = w.value & 0x3F;
    }
    EXPECT_GE(level_writes, 25) << "about 30 ticks fall in the fade-out";

    // The closing text: the credit line, a blank line, and the cursor below them.
    const cursor_position cursor = video_get_cursor();
    EXPECT_EQ(cursor.row, 2);
    EXPECT_EQ(cursor.column, 0);
    fs::remove_all(folder);
}

std::vector<far_ptr> vectors_of(const sim::Machine& m)
{
    std::vector<far_ptr> vectors;
    for (int n = 0; n < 256; ++n) vectors.push_back(m.vector(static_cast<std::uint8_t>(n)));
    return vectors;
}

// A host may run the program again and again in one process: each run starts as freshly
// loaded, and each end, by Ctrl-Break too, gives every interrupt vector back.
TEST(JoinformMain, ThreeRunsInOneProcessEachLeaveTheVectorsAsTheyWere)
{
    const fs::path folder =
        fs::temp_directory_path() / ("joinform_three_" + std::to_string(getpid()));
    fs::create_directories(folder);
    sim::ScriptedKey ctrl_break;
    ctrl_break.action = sim::KeyAction::ctrl_break;
    struct run_case {
        sim::KeyScript keys;
        int exit_code;
    };
    const run_case runs[] = {
        {typed("ab") + sim::KeyScript{ctrl_break}, 255},
        {typed(std::string(15, '\n')), 0},
        {typed(std::string(9, '\n') + "essay") + sim::KeyScript{ctrl_break}, 255},
    };
    for (const run_case& run : runs) {
        SCOPED_TRACE(run.exit_code);
        sim::MachineConfig config;
        config.directory = folder;
        sim::Machine m(config);
        m.keyboard().set_script(run.keys);
        const std::vector<far_ptr> before = vectors_of(m);
        QuietFrontEnd front_end;
        EXPECT_EQ(m.run(joinform_main, front_end), run.exit_code);
        const std::vector<far_ptr> after = vectors_of(m);
        for (int n = 0; n < 256; ++n) {
            EXPECT_TRUE(after[n] == before[n]) << "vector " << std::hex << n;
        }
        for (int channel = 0; channel < 9; ++channel) {
            EXPECT_EQ(m.adlib()->register_value(static_cast<std::uint8_t>(0xB0 + channel)) & 0x20,
                      0)
                << "channel " << channel << " still sounds";
        }
    }
    fs::remove_all(folder);
}

TEST(JoinformMain, GlidesToTheEssayPageIn108StepsOfThreePixels)
{
    const test_support::TempFolder temp("joinform_main");
    const fs::path& folder = temp.path();
    sim::MachineConfig config;
    config.sound_card = false;
    config.directory = folder;
    sim::Machine m(config);
    m.keyboard().set_script(typed(std::string(15, '\n')));
    std::vector<sim::PortAccess> log;
    m.set_port_log(&log);
    QuietFrontEnd front_end;
    EXPECT_EQ(m.run(joinform_main, front_end), 0);
    m.set_port_log(nullptr);

    const std::vector<pan> pans = pans_of(log);
    ASSERT_EQ(pans.size(), 1u + 108u);  // the window put on page 0, then the move
    EXPECT_EQ(pans[0].start, 0);
    EXPECT_EQ(pans[0].pel, 0);
    for (std::size_t i = 1; i < pans.size(); ++i) {
        const unsigned x = 3 * static_cast<unsigned>(i - 1);
        EXPECT_EQ(pans[i].start, x / 4) << x;
        EXPECT_EQ(pans[i].pel, 2 * (x % 4)) << x;
    }
    EXPECT_EQ(pans.back().start, 80);
    EXPECT_EQ(pans.back().pel, 2);
    EXPECT_EQ(fs::file_size(folder / "zuzad!.app"), 71u);
}

}  // namespace
