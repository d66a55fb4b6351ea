// Code page 866 read into Unicode, and a Cyrillic text told apart in 866 and Windows-1251 by its
// letters: the console's `echo` text, receipts in either page, and the short texts that do not
// tell.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "printing/cp1251.h"
#include "printing/cp866.h"

namespace tarvel {
namespace {

// The text in code page 866, through the decoder's own table turned round.
std::string cp866(const std::u16string &text) {
    std::map<char16_t, char> bytes;
    for (int b = 0; b < 256; ++b)
        bytes[cp866ToUnicode(std::string(1, static_cast<char>(b)))[0]] = static_cast<char>(b);
    std::string out;
    for (const char16_t c : text) {
        EXPECT_TRUE(bytes.count(c)) << "not in code page 866: U+" << std::hex << int(c);
        out += bytes[c];
    }
    return out;
}

TEST(PrintingCp866, ReadsTheConsoleEchoOfAThankYou) {
    // What cmd's `echo Спасибо за покупку> чек.txt` writes in a Russian Windows.
    const std::string echoed = "\x91\xAF\xA0\xE1\xA8\xA1\xAE \xA7\xA0 \xAF\xAE\xAA\xE3\xAF\xAA\xE3";
    EXPECT_EQ(cp866ToUnicode(echoed), u"Спасибо за покупку");
    EXPECT_EQ(cp866ToUnicode("\xF0\xF1\xFC\xF8"), u"Ёё№°");
    EXPECT_EQ(cp866ToUnicode("\x80\x9F\xA0\xAF\xE0\xEF"), u"АЯапря");
    EXPECT_EQ(cp866ToUnicode("\xB0\xC4\xCD\xDB\xFF"), u"░─═█\u00A0");
    EXPECT_EQ(cp866ToUnicode(std::string("A\0z~", 4)), std::u16string(u"A\0z~", 4));
}

struct GuessCase {
    const char *name;
    std::string bytes;
    CyrillicCodePage expected;
};

class PrintingCp866Guess : public ::testing::TestWithParam<GuessCase> {};

TEST_P(PrintingCp866Guess, TellsThePageOrSaysItCannot) {
    EXPECT_EQ(cyrillicCodePageOf(GetParam().bytes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, PrintingCp866Guess,
    ::testing::Values(
        GuessCase{"ThankYouIn866", cp866(u"Спасибо за покупку\r\n"), CyrillicCodePage::Cp866},
        GuessCase{"ThankYouIn1251", unicodeToCp1251(u"Спасибо за покупку\r\n"),
                  CyrillicCodePage::Cp1251},
        // Capitals are box-drawing signs in 866; the signs a receipt has (№, «», dashes) are
        // few against the letters.
        GuessCase{"CapitalsIn1251", unicodeToCp1251(u"ЧЕК ПРОДАЖИ\n!ИТОГ =100.00\n"),
                  CyrillicCodePage::Cp1251},
        GuessCase{"CapitalsIn866", cp866(u"ЧЕК ПРОДАЖИ\n!ИТОГ =100.00\n"), CyrillicCodePage::Cp866},
        GuessCase{"SignsIn1251", unicodeToCp1251(u"Чек № 12 — «Ромашка», ёлки 2 шт.\n"),
                  CyrillicCodePage::Cp1251},
        GuessCase{"SignsIn866", cp866(u"Чек № 12, ёлки 2 шт. Спасибо!\n"), CyrillicCodePage::Cp866},
        // A capital letter of Windows-1251 is a box-drawing sign in 866, which no receipt has:
        // with the letters agreeing, even a short line tells.
        GuessCase{"OneWordAndADash", unicodeToCp1251(u"Итог — 100 р."), CyrillicCodePage::Cp1251},
        // Box drawing where the letters say 866 is not enough to read Windows-1251.
        GuessCase{"BoxDrawingIn866", cp866(u"Итог ═══"), CyrillicCodePage::Unclear},
        // Bytes that are letters in both pages: the caller must ask.
        GuessCase{"LettersOfBothPages", unicodeToCp1251(u"привет"), CyrillicCodePage::Unclear},
        GuessCase{"NoUpperHalf", "TOTAL 100.00\n", CyrillicCodePage::Unclear}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel
