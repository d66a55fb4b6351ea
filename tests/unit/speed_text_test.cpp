// The speed box's text read as a number: the forms it accepts and the ones it refuses.
#include "link/speed_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tarvel {
namespace {

struct Case {
    std::string text;
    std::optional<std::int32_t> value;
};

TEST(SpeedText, ReadsDecimalAndHexadecimalAndRefusesTheRest) {
    const Case cases[] = {
        {"9600", 9600},
        {"  115200", 115200}, // leading blanks
        {"+2400", 2400},
        {"-1", -1},      // becomes a huge speed later, which no port takes
        {"$2580", 9600}, // hexadecimal after $
        {"0x2580", 9600},
        {"0X2580", 9600},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt}, // beyond 32 bits
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"0x", std::nullopt},
        {"96 00", std::nullopt}, // a blank inside
        {"9600 ", std::nullopt}, // a trailing blank
        {"abc", std::nullopt},
        {"2580h", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // a non-ASCII digit
        {"\t9600", std::nullopt},   // only blanks lead
    };
    for (const Case &c : cases)
        EXPECT_EQ(readSpeedText(c.text), c.value) << "text: \"" << c.text << '"';
}

// The one speed check of both front ends: the window passes any whole number on to the port
// (a negative one wrapped round, which no port takes), the terminal tool refuses what is no
// line speed before it opens anything.
TEST(SpeedText, TheLineSpeedBothFrontEndsTake) {
    const struct {
        const char *text;
        std::optional<std::uint32_t> speed;
        bool lineSpeed;
    } cases[] = {
        {"115200", 115200u, true},
        {"$1C200", 115200u, true},
        {"1", 1u, true},
        {"2147483647", 2147483647u, true},
        {"0", 0u, false},
        {"-1", 4294967295u, false},
        {"-2147483648", 2147483648u, false},
        {"", std::nullopt, false},
        {"9600 ", std::nullopt, false},
        {"4294967295", std::nullopt, false},
    };
    for (const auto &c : cases) {
        const std::optional<std::uint32_t> speed = lineSpeedFromText(c.text);
        EXPECT_EQ(speed, c.speed) << "text: \"" << c.text << '"';
        if (speed) {
            EXPECT_EQ(isLineSpeed(*speed), c.lineSpeed) << "text: \"" << c.text << '"';
        }
    }
}

} // namespace
} // namespace tarvel
