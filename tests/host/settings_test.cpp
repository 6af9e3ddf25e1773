#include "host/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "temp_folder.h"

namespace {

TEST(Settings, ReadsEveryNameAndWarnsOfBadLines)
{
    host::Options o;
    const auto warnings = host::apply_settings(
        "# mine\n[window]\n scale = 3 \nfullscreen=true\nscaling = nearest\naspect = square\n"
        "volume = 55\nvolume = 300\nloud = yes\nfullscreen = maybe\nno equals sign\n",
        o);
    EXPECT_EQ(o.scale, 3);
    EXPECT_TRUE(o.fullscreen);
    EXPECT_EQ(o.scaling, host::Scaling::nearest);
    EXPECT_EQ(o.aspect, host::Aspect::square);
    EXPECT_EQ(o.volume, 55) << "a bad value leaves the good one";
    EXPECT_EQ(warnings, (std::vector<std::string>{
                            "line 8: volume takes a whole number from 0 to 100",
                            "line 9: no setting is called loud",
                            "line 10: fullscreen takes true or false",
                            "line 11: a setting is written name = value",
                        }));
}

TEST(Settings, WhatIsWrittenReadsBackTheSame)
{
    test_support::TempFolder temp{"settings"};
    const auto file = temp.path() / "new" / "zuzad" / "settings.ini";
    host::Options mine;
    mine.scale = 2;
    mine.fullscreen = true;
    mine.scaling = host::Scaling::integer;
    mine.aspect = host::Aspect::square;
    mine.volume = 7;
    ASSERT_EQ(host::write_settings(file, mine), "");
    host::Options back;
    EXPECT_TRUE(host::read_settings(file, back).empty());
    EXPECT_EQ(host::settings_text(back), host::settings_text(mine));
    EXPECT_EQ(back.scale, 2);
    EXPECT_EQ(back.volume, 7);

    host::Options automatic;  // scale 0: the largest that fits
    ASSERT_EQ(host::write_settings(file, automatic), "");
    back.scale = 5;
    host::read_settings(file, back);
    EXPECT_EQ(back.scale, 0);
}

TEST(Settings, LiveInTheConfigFolder)
{
    const char* saved_config = std::getenv("XDG_CONFIG_HOME");
    const char* saved_home = std::getenv("HOME");
    const std::string config = saved_config ? saved_config : "";
    const std::string home = saved_home ? saved_home : "";
    setenv("HOME", "/home/u", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(host::settings_path(), "/cfg/zuzad/settings.ini");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(host::settings_path(), "/home/u/.config/zuzad/settings.ini");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(host::settings_path(), "/home/u/.config/zuzad/settings.ini");
    saved_home ? setenv("HOME", home.c_str(), 1) : unsetenv("HOME");
    if (saved_config) setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

}  // namespace
