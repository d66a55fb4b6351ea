// The password text read as hexadecimal, and bytes written as two-digit text.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "link/hex_text.h"

namespace tarvel {
namespace {

struct HexCase {
    std::string text;
    std::uint64_t value;
};

std::string digits(std::size_t count, char digit) {
    return std::string(count, digit);
}

TEST(HexToInt, ReadsTextByTheRulesOfThePasswordField) {
    const HexCase cases[] = {
        {"0", 0x0},
        {"7", 0x7},
        {"1E", 0x1E},
        {"1e", 0x1E},
        {"aBcD", 0xABCD},
        {"1234", 0x1234},
        {"FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
        // One trailing H is dropped, in either case; a second one is an invalid character.
        {"1EH", 0x1E},
        {"1eh", 0x1E},
        {"1EHH", 0},
        {"1Ehh", 0},
        {"", 0},
        {"H", 0},
        {"h", 0},
        {"HH", 0},
        // Any character that is no digit spoils the whole text, wherever it stands.
        {" 1E", 0},
        {"1 E", 0},
        {"1E ", 0},
        {"-1E", 0},
        {"+1", 0},
        {"0x1E", 0},
        {"G", 0},
        {"1EG", 0},
        {"1H2", 0},
        {"\xC0"
         "1",
         0},          // Cyrillic А in Windows-1251
        {"1\xE0", 0}, // Cyrillic а: not raised, not a digit
        // Beyond sixteen digits the oldest ones are shifted out.
        {"123456789ABCDEF01", 0x23456789ABCDEF01ull},
        {"FEDCBA9876543210FEDCBA9876543210", 0xFEDCBA9876543210ull},
        // The count of characters is one byte wide.
        {digits(256, '1'), 0},
        {digits(256, '1') + "H", 0},
        {digits(257, '7'), 0x7},
        {"AB" + digits(256, '1'), 0xAB},
        {"AB" + digits(255, '1') + "Z", 0xAB}, // the invalid character is never examined
        {"AB" + digits(256, '1') + "h", 0xAB},
    };
    for (const HexCase &c : cases) {
        SCOPED_TRACE("text \"" + c.text + "\"");
        EXPECT_EQ(HexToInt(c.text), c.value);
        EXPECT_EQ(passwordByte(c.text), static_cast<std::uint8_t>(c.value & 0xFF));
    }
}

TEST(HexToInt, PasswordByteIsTheLastTwoDigits) {
    EXPECT_EQ(passwordByte("12345678"), 0x78);
    EXPECT_EQ(passwordByte("ff"), 0xFF);
    EXPECT_EQ(passwordByte("123456789ABCDEF0Ah"), 0x0A);
    EXPECT_EQ(passwordByte("C"), 0x0C);
}

// The terminal tool's strict reading: a byte only where the text plainly is one, and then the
// byte the window's lenient reading gives for the same text.
TEST(StrictPasswordByte, TakesOnlyHexadecimalTextWithinOneByte) {
    const std::pair<std::string, std::optional<std::uint8_t>> cases[] = {
        {"30", 0x30},
        {"1f", 0x1F},
        {"1FH", 0x1F},
        {"01fh", 0x1F},
        {"0", 0x00},
        {"FF", 0xFF},
        {"000000FF", 0xFF},
        {"", std::nullopt},
        {"h", std::nullopt},
        {"100", std::nullopt},
        {"3G", std::nullopt},
        {"1FHH", std::nullopt},
        {" 30", std::nullopt},
        {"-1", std::nullopt},
        {"\xd0\x90", std::nullopt},
        {std::string(17, '0'), std::nullopt},
    };
    for (const auto &[text, byte] : cases) {
        SCOPED_TRACE("text \"" + text + "\"");
        EXPECT_EQ(strictPasswordByte(text), byte);
        if (byte) {
            EXPECT_EQ(passwordByte(text), *byte);
        }
    }
}

TEST(ByteToHex, WritesTwoUpperCaseDigitsThatReadBack) {
    EXPECT_EQ(byteToHex(0x00), "00");
    EXPECT_EQ(byteToHex(0x0A), "0A");
    EXPECT_EQ(byteToHex(0xA0), "A0");
    EXPECT_EQ(byteToHex(0xFF), "FF");
    for (int value = 0; value < 256; ++value) {
        const std::string text = byteToHex(static_cast<std::uint8_t>(value));
        ASSERT_EQ(text.size(), 2u);
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
        EXPECT_EQ(HexToInt(text), static_cast<std::uint64_t>(value)) << text;
    }
}

} // namespace
} // namespace tarvel
