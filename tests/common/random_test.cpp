#include "common/random.h"

#include <gtest/gtest.h>

#include "pc/pc.h"
#include "sim/machine.h"

namespace {

struct flake_start {
    std::uint16_t x, y, colour;
};

TEST(Random, FromTheZeroStateDrawsTheSameNumbersEveryRun)
{
    sim::Machine m;
    random_state = 0;
    const flake_start expected[] = {{0, 4, 13}, {64, 40, 11}, {101, 24, 6}};
    for (const flake_start& e : expected) {
        const std::uint16_t x = random_below(320);
        const std::uint16_t y = random_below(150);
        const std::uint16_t colour = static_cast<std::uint16_t>(random_below(15) + 1);
        EXPECT_EQ(x, e.x);
        EXPECT_EQ(y, e.y);
        EXPECT_EQ(colour, e.colour);
    }
}

TEST(Random, ScalesLargeStatesExactly)
{
    sim::Machine m;
    // 4959DF5Ch steps to A0CCCCCDh, whose product with 320 ends exactly on a step: its lowest
    // bit decides the result.
    const std::uint32_t states[] = {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 0x12345678u,
                                    0x4959DF5Cu};
    const std::uint16_t ranges[] = {1, 3, 320, 65535};
    for (const std::uint32_t state : states) {
        for (const std::uint16_t n : ranges) {
            random_state = state;
            const std::uint32_t next = state * 134775813u + 1u;
            EXPECT_EQ(random_below(n), (std::uint64_t{next} * n) >> 32) << state << " " << n;
            EXPECT_EQ(random_state, next);
        }
    }
}

TEST(Random, SeedComesFromTheDosClock)
{
    sim::Machine m;
    dos_time before{};
    dos_time after{};
    do {
        before = dos_get_time();
        seed_random();
        after = dos_get_time();
    } while (before.hundredths != after.hundredths || before.seconds != after.seconds ||
             before.minutes != after.minutes);
    EXPECT_EQ(random_state & 0xFFFF, before.hours * 256u + before.minutes);
    EXPECT_EQ(random_state >> 16, before.seconds * 256u + before.hundredths);
}

}  // namespace
