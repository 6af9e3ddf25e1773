#include "host/decimal_number.h"

#include <gtest/gtest.h>

#include <limits>
#include <string_view>

namespace {

TEST(DecimalNumber, ReadsTheWholeTextCorrectlyRounded)
{
    const struct {
        std::string_view text;
        double value;
    } cases[] = {{"3", 3.0},       {"0.5", 0.5},   {"0.1", 0.1},
                 {".25", 0.25},    {"2.", 2.0},    {"1e3", 1000.},
                 {"2.5E-1", 0.25}, {"-1.5", -1.5}, {"7.3", 7.3},
                 {"00012", 12.},   {"1e+2", 100.}, {"0.30000000000000004", 0.30000000000000004}};
    for (const auto& c : cases) {
        const auto value = host::parse_decimal(c.text);
        ASSERT_TRUE(value) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
    }
}

TEST(DecimalNumber, TooLargeForADoubleIsInfinite)
{
    EXPECT_EQ(host::parse_decimal("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(host::parse_decimal("-1e999"), -std::numeric_limits<double>::infinity());
}

TEST(DecimalNumber, RefusesWhatIsNotAPlainDecimal)
{
    for (std::string_view text : {"", " 1", "1 ", "+1", "0x10", "inf", "nan", "1e", "e5", ".", "-",
                                  "1.2.3", "1e-999", "1,5", "--1"}) {
        EXPECT_FALSE(host::parse_decimal(text)) << '"' << text << '"';
    }
}

}  // namespace
