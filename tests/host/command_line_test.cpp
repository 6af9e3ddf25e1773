#include "host/command_line.h"

#include <gtest/gtest.h>

namespace {

host::ParsedCommandLine parse(std::vector<std::string_view> arguments)
{
    return host::parse_command_line(arguments);
}

TEST(CommandLine, ReadsEveryOption)
{
    const host::ParsedCommandLine parsed =
        parse({"--headless", "--keys", "ab{Enter}", "--no-sound-card", "--capture", "1.5=a.png",
               "--capture=3=b.png", "--screenshot", "end.png", "--text-dump", "-", "--time-limit",
               "20", "--dir", "/tmp", "HELLO", "-x"});
    ASSERT_EQ(parsed.error, "");
    const host::Options& o = parsed.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.keys, "ab{Enter}");
    EXPECT_FALSE(o.sound_card);
    ASSERT_EQ(o.captures.size(), 2u);
    EXPECT_EQ(o.captures[0].second, 1.5);
    EXPECT_EQ(o.captures[1].file, "b.png");
    EXPECT_EQ(o.screenshot, "end.png");
    EXPECT_EQ(o.text_dump, "-");
    EXPECT_EQ(o.time_limit, 20.0);
    EXPECT_EQ(o.directory, "/tmp");
    EXPECT_EQ(o.program_arguments, (std::vector<std::string>{"HELLO", "-x"}))
        << "bare words go to the program";
}

TEST(CommandLine, RefusesWhatItDoesNotKnow)
{
    for (const auto& arguments :
         std::vector<std::vector<std::string_view>>{{"--bogus"},
                                                    {"--headless=yes"},
                                                    {"--keys"},
                                                    {"--capture", "x.png"},
                                                    {"--capture", "-1=x.png"},
                                                    {"--capture", "2="},
                                                    {"--time-limit", "soon"},
                                                    {"--help", "--frobnicate"}}) {
        EXPECT_NE(parse(arguments).error, "") << arguments[0];
    }
    EXPECT_NE(parse({"--bogus"}).error.find("--bogus"), std::string::npos);
}

TEST(CommandLine, HelpNamesEveryOption)
{
    const std::string help = host::usage("idledrift");
    for (const char* option :
         {"--headless", "--keys", "--keys-file", "--no-sound-card", "--capture", "--screenshot",
          "--text-dump", "--time-limit", "--dir", "--help", "--version"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
