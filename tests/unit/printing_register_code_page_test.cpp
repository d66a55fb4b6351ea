// kodirowka3 against the register's code-page table, over all 256 byte values.
#include <gtest/gtest.h>

#include <cstdint>

#include "printing/register_code_page.h"

namespace tarvel {
namespace {

struct Shift {
    int first;
    int last;
    int to; // what `first` becomes
};

// Cyrillic letters as code page 866 places them; every byte outside these ranges stays.
constexpr Shift kShifts[] = {{0xC0, 0xDF, 0x80}, {0xE0, 0xEF, 0xA0}, {0xF0, 0xFF, 0xE0}};

int expectedFor(int byte) {
    for (const Shift &s : kShifts)
        if (byte >= s.first && byte <= s.last) return s.to + (byte - s.first);
    return byte;
}

TEST(PrintingRegisterCodePage, EveryByteAgainstTheTable) {
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(kodirowka3(static_cast<std::uint8_t>(b)), expectedFor(b)) << std::hex << b;
}

TEST(PrintingRegisterCodePage, LettersAtTheEdgesOfEachRange) {
    EXPECT_EQ(kodirowka3(0xC0), 0x80); // А
    EXPECT_EQ(kodirowka3(0xDF), 0x9F); // Я
    EXPECT_EQ(kodirowka3(0xEF), 0xAF); // п
    EXPECT_EQ(kodirowka3(0xF0), 0xE0); // р
    EXPECT_EQ(kodirowka3(0xFF), 0xEF); // я
    EXPECT_EQ(kodirowka3(0xA8), 0xA8); // Ё is not moved
    EXPECT_EQ(kodirowka3(0xB8), 0xB8); // nor ё
    EXPECT_EQ(kodirowka3(0xB9), 0xB9); // nor №
    EXPECT_EQ(kodirowka3(0xBF), 0xBF);
    EXPECT_EQ(kodirowka3('z'), 'z');
    EXPECT_EQ(kodirowka3('7'), '7');
}

TEST(RegisterCodePage, ReadingBackUndoesTheLettersAndKeepsTheRest) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::uint8_t>(b);
        SCOPED_TRACE(b);
        if (byte >= 0xC0) {
            EXPECT_EQ(fromRegisterCodePage(kodirowka3(byte)), byte);
        } else if (byte < 0x80 || (byte >= 0xB0 && byte < 0xC0)) {
            // No letter of the register's code page stands here.
            EXPECT_EQ(fromRegisterCodePage(byte), byte);
        }
    }
}

} // namespace
} // namespace tarvel
