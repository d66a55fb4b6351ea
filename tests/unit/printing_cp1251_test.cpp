// The Windows-1251 codec: every byte value survives the trip through Unicode, and characters
// the code page lacks become '?', never a control byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "printing/cp1251.h"

namespace tarvel {
namespace {

std::string byteString(std::uint8_t byte) {
    return std::string(1, static_cast<char>(byte));
}

TEST(PrintingCp1251, EveryByteRoundTripsAndDecodesToItsOwnCharacter) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::u16string text = cp1251ToUnicode(all);
    ASSERT_EQ(text.size(), 256u);
    EXPECT_EQ(unicodeToCp1251(text), all);
    for (int b = 0; b < 0x80; ++b)
        EXPECT_EQ(text[b], char16_t(b));
    // Two bytes sharing one character could not both come back.
    for (int a = 0x80; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            ASSERT_NE(text[a], text[b]) << a << " " << b;
}

struct KnownCharacter {
    char16_t character;
    std::uint8_t byte;
};

// A case's name: its character's code point, "U0410" for "А".
std::string characterName(const KnownCharacter &c) {
    char name[8];
    std::snprintf(name, sizeof name, "U%04X", static_cast<unsigned>(c.character));
    return name;
}

class PrintingCp1251Known : public ::testing::TestWithParam<KnownCharacter> {};

TEST_P(PrintingCp1251Known, MapsBothWays) {
    const KnownCharacter c = GetParam();
    EXPECT_EQ(cp1251ToUnicode(byteString(c.byte)), std::u16string(1, c.character));
    EXPECT_EQ(unicodeToCp1251(std::u16string(1, c.character)), byteString(c.byte));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, PrintingCp1251Known,
    ::testing::Values(
        KnownCharacter{u'A', 0x41}, KnownCharacter{u'~', 0x7E}, KnownCharacter{u'\u0000', 0x00},
        KnownCharacter{u'\u007F', 0x7F}, KnownCharacter{u'А', 0xC0}, KnownCharacter{u'Я', 0xDF},
        KnownCharacter{u'а', 0xE0}, KnownCharacter{u'п', 0xEF}, KnownCharacter{u'р', 0xF0},
        KnownCharacter{u'я', 0xFF}, KnownCharacter{u'Ё', 0xA8}, KnownCharacter{u'ё', 0xB8},
        KnownCharacter{u'№', 0xB9}, KnownCharacter{u'–', 0x96}, KnownCharacter{u'—', 0x97},
        KnownCharacter{u'€', 0x88}, KnownCharacter{u'«', 0xAB}, KnownCharacter{u'»', 0xBB},
        KnownCharacter{u'\u00A0', 0xA0}, KnownCharacter{u'Ђ', 0x80}, KnownCharacter{u'Ґ', 0xA5},
        KnownCharacter{u'ґ', 0xB4}, KnownCharacter{u'І', 0xB2}, KnownCharacter{u'ї', 0xBF},
        KnownCharacter{u'™', 0x99}, KnownCharacter{u'\u0098', 0x98}),
    [](const auto &info) { return characterName(info.param); });

TEST(PrintingCp1251, CyrillicAlphabetIsContiguous) {
    for (int i = 0; i < 64; ++i) {
        const char16_t letter = static_cast<char16_t>(u'А' + i);
        EXPECT_EQ(unicodeToCp1251(std::u16string(1, letter)), byteString(0xC0 + i)) << i;
    }
    EXPECT_EQ(unicodeToCp1251(u"ИТОГ 1200.00"), "\xC8\xD2\xCE\xC3 1200.00");
}

TEST(PrintingCp1251, MissingCharactersBecomeQuestionMarks) {
    // U+0081 would be a control byte if passed through; Ѐ and é are letters the page lacks.
    EXPECT_EQ(unicodeToCp1251(u"\u0081\u0400\u00E9\u4E2D\uFFFD"), "?????");
    EXPECT_EQ(unicodeToCp1251(u"a\U0001F600b"), "a?b");
    // Malformed UTF-16: each lone surrogate is one unknown character.
    EXPECT_EQ(unicodeToCp1251(std::u16string{u'x', char16_t(0xDC00), char16_t(0xD800), u'y'}),
              "x??y");
    EXPECT_EQ(unicodeToCp1251(std::u16string{char16_t(0xD800)}), "?");
}

TEST(PrintingCp1251, NoCharacterEncodesToAByteThatMeansSomethingElse) {
    for (unsigned unit = 0; unit <= 0xFFFF; ++unit) {
        const std::u16string one(1, static_cast<char16_t>(unit));
        const std::string byte = unicodeToCp1251(one);
        ASSERT_EQ(byte.size(), 1u) << std::hex << unit;
        if (byte == "?" && unit != u'?') continue;
        ASSERT_EQ(cp1251ToUnicode(byte), one) << std::hex << unit;
    }
}

} // namespace
} // namespace tarvel
