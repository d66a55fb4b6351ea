// Control characters of outside text shown as escapes, everything else unchanged.
#include <gtest/gtest.h>

#include <string>

#include "platform/shown_text.h"

namespace tarvel::platform {
namespace {

// Runs one check over a table of inputs and expected results; each row becomes its own test,
// labelled by the row's name.
struct EscapeCase {
    // Used as the test's name suffix, so it must be unique here and hold only ASCII letters,
    // digits or underscores.
    const char *name;
    // A std::string, not a C string, so the nul row can carry its zero byte by giving length 4.
    std::string text;
    std::string shown;
};

class ShownText : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ShownText, ControlCharactersAreEscapedOnce) {
    const EscapeCase &c = GetParam();
    EXPECT_EQ(escapeControls(c.text), c.shown);
    // Backslashes must pass through unchanged, or the second pass would double those the first
    // wrote.
    EXPECT_EQ(escapeControls(escapeControls(c.text)), c.shown) << "escaping twice";
}

// Literals are split before "31m" because \x would take the 3 as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShownText,
    ::testing::Values(
        EscapeCase{"plain", "/dev/ttyUSB0", "/dev/ttyUSB0"},
        EscapeCase{"cyrillic", "Порт «COM3»", "Порт «COM3»"},
        EscapeCase{"escapeSequence", "COM\x1b[2J\x1b]0;title\x07", "COM\\x1b[2J\\x1b]0;title\\x07"},
        EscapeCase{"forgedLine", "COM1\n     0 мс  →  02 00 1E", "COM1\\n     0 мс  →  02 00 1E"},
        EscapeCase{"carriageReturnAndTab", "a\rb\tc", "a\\rb\\tc"},
        EscapeCase{"nulAndDelete", std::string("a\0b\x7f", 4), "a\\x00b\\x7f"},
        EscapeCase{"c1ControlAsUtf8",
                   "a\xc2\x9b"
                   "31m",
                   "a\\u009b31m"},
        EscapeCase{"byteThatIsNoUtf8",
                   "a\x9b"
                   "31m\xff",
                   "a\\x9b31m\\xff"},
        EscapeCase{"cutSequence", "a\xd0", "a\\xd0"},
        EscapeCase{"overlongSlash", "\xc0\xaf", "\\xc0\\xaf"},
        EscapeCase{"fourByteCharacter", "\xf0\x9f\x99\x82", "\xf0\x9f\x99\x82"}),
    [](const auto &info) { return info.param.name; });

} // namespace
} // namespace tarvel::platform
