#include "form/joinform.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "form_keys.h"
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
