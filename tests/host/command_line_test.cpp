#include "host/command_line.h"

#include <gtest/gtest.h>

#include "host/time_range.h"

namespace {

host::ParsedCommandLine parse(std::vector<std::string_view> arguments)
{
    return host::parse_command_line(arguments);
}

TEST(CommandLine, ReadsEveryOption)
{
    const host::ParsedCommandLine parsed = parse({"--headless",
                                                  "--keys",
                                                  "ab{Enter}",
                                                  "--keys-file=k.txt",
                                                  "--keys",
                                                  "c",
                                                  "--no-sound-card",
                                                  "--capture",
                                                  "1.5=a.png",
                                                  "--capture=3=b.PNG",
                                                  "--screenshot",
                                                  "end.png",
                                                  "--text-dump",
                                                  "-",
                                                  "--time-limit",
                                                  "20",
                                                  "--dir",
                                                  "/tmp",
                                                  "--scaling",
                                                  "integer",
                                                  "--aspect",
                                                  "square",
                                                  "--volume",
                                                  "0",
                                                  "--write-settings",
                                                  "HELLO",
                                                  "-x",
                                                  "-"});
    ASSERT_EQ(parsed.error, "");
    const host::Options& o = parsed.options;
    EXPECT_TRUE(o.headless);
    ASSERT_EQ(o.key_sources.size(), 3u) << "every script, in command-line order";
    EXPECT_EQ(o.key_sources[0].text, "ab{Enter}");
    EXPECT_TRUE(o.key_sources[1].from_file);
    EXPECT_EQ(o.key_sources[1].text, "k.txt");
    EXPECT_EQ(o.key_sources[2].text, "c");
    EXPECT_FALSE(o.sound_card);
    ASSERT_EQ(o.captures.size(), 2u);
    EXPECT_EQ(o.captures[0].second, 1.5);
    EXPECT_EQ(o.captures[1].file, "b.PNG");
    EXPECT_EQ(o.screenshot, "end.png");
    EXPECT_EQ(o.text_dump, "-");
    EXPECT_EQ(o.time_limit, 20.0);
    EXPECT_EQ(o.directory, "/tmp");
    EXPECT_EQ(o.scaling, host::Scaling::integer);
    EXPECT_EQ(o.aspect, host::Aspect::square);
    EXPECT_EQ(o.volume, 0);
    EXPECT_TRUE(o.write_settings);
    EXPECT_EQ(o.program_arguments, (std::vector<std::string>{"HELLO", "-x", "-"}))
        << "bare words, and single-dash words that are none of ours, go to the program";
}

TEST(CommandLine, DefaultsForTheWindow)
{
    const host::Options o = parse({}).options;
    EXPECT_EQ(o.scaling, host::Scaling::sharp);
    EXPECT_EQ(o.aspect, host::Aspect::four_by_three);
    EXPECT_EQ(o.volume, 100);
    EXPECT_FALSE(o.write_settings);
}

TEST(CommandLine, RefusesWhatItDoesNotKnowAndSaysWhy)
{
    struct Case {
        std::vector<std::string_view> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--bogus"}, "unknown option --bogus (see --help)"},
        {{"--fulscreen"}, "unknown option --fulscreen: did you mean --fullscreen?"},
        {{"-fullscreen"}, "unknown option -fullscreen: did you mean --fullscreen?"},
        {{"-help"}, "unknown option -help: did you mean --help?"},
        {{"-time-limit=3"}, "unknown option -time-limit: did you mean --time-limit?"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--keys"}, "--keys needs SCRIPT"},
        {{"--capture", "x.png"}, "--capture takes T=FILE.png, T in simulated seconds"},
        {{"--capture", "-1=x.png"}, "--capture takes T=FILE.png, T in simulated seconds"},
        {{"--capture", "2="}, "--capture takes T=FILE.png, T in simulated seconds"},
        {{"--capture", "2=snow.jpg"}, "--capture snow.jpg: the name must end in .png"},
        {{"--capture", "1e7=a.png"},
         "--capture T is beyond the simulated clock's range (at most 9223372 s)"},
        {{"--capture", "1e400=a.png"}, "--capture takes T=FILE.png, T in simulated seconds"},
        {{"--screenshot", "end"}, "--screenshot end: the name must end in .png"},
        {{"--time-limit", "soon"}, "--time-limit takes a number of simulated seconds"},
        {{"--time-limit", "nan"}, "--time-limit takes a number of simulated seconds"},
        {{"--scale", "17"}, "--scale takes a whole number from 1 to 16"},
        {{"--scaling", "blurry"}, "--scaling takes sharp, nearest or integer"},
        {{"--aspect", "16:9"}, "--aspect takes 4:3 or square"},
        {{"--volume", "101"}, "--volume takes a whole number from 0 to 100"},
        {{"--volume", "-1"}, "--volume takes a whole number from 0 to 100"},
        {{"--help", "--frobnicate"}, "unknown option --frobnicate (see --help)"},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.arguments).error, c.message) << c.arguments[0];
}

TEST(CommandLine, DashHShowsHelp)
{
    EXPECT_TRUE(parse({"-h"}).options.help);
}

TEST(CommandLine, ATimeLimitPastTheClockMeansNone)
{
    const host::ParsedCommandLine parsed = parse({"--time-limit", "1e7"});
    ASSERT_EQ(parsed.error, "");
    EXPECT_FALSE(parsed.options.time_limit);
    EXPECT_EQ(parse({"--time-limit", "9223372"}).options.time_limit, host::last_simulated_second);
    EXPECT_EQ(parse({"--capture", "9223372=a.png"}).error, "") << "the clock's last second";
}

TEST(CommandLine, TheCommandLineOverridesWhatItStartsFrom)
{
    host::Options start;
    start.scale = 3;
    start.volume = 40;
    const host::Options o = host::parse_command_line({"--volume", "70"}, start).options;
    EXPECT_EQ(o.scale, 3);
    EXPECT_EQ(o.volume, 70);
}

TEST(CommandLine, HelpNamesEveryOptionAndTheScriptBounds)
{
    const std::string help = host::usage("idledrift");
    for (const char* option :
         {"--headless", "--keys", "--keys-file", "--no-sound-card", "--capture", "--screenshot",
          "--text-dump", "--time-limit", "--dir", "--help", "--version", "--scaling", "--aspect",
          "--volume", "--write-settings", "1000000 keys", "4 MiB", "settings.ini"}) {
        EXPECT_NE(help.find(option), std::string::npos) << option;
    }
}

}  // namespace
