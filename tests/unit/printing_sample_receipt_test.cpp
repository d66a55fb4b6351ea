// The sample receipt the print tab starts with: its twenty lines to the blank, and the styles
// its prefixes select.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/cp1251.h"
#include "printing/line_markup.h"
#include "printing/sample_receipt.h"

namespace tarvel {
namespace {

// UTF-8 to UTF-16 for the Basic Multilingual Plane, all the sample text uses.
std::u16string fromUtf8(std::string_view utf8) {
    std::u16string text;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, otherwise three.
        // The input must be valid UTF-8, as continuation bytes are not checked.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        // Keeps the payload bits of the lead byte; each further byte then adds six. For О, bytes
        // D0 9E: 0xD0 & 0x1F is 0x10, shifted left by six gives 0x400, and the 0x1E from 9E makes
        // U+041E.
        char32_t code = length == 1 ? lead : length == 2 ? (lead & 0x1F) : (lead & 0x0F);
        for (std::size_t k = 1; k < length; ++k)
            code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        text.push_back(static_cast<char16_t>(code));
        i += length;
    }
    return text;
}

// A line is stored when its break is reached, so twenty breaks give twenty lines and the empty
// ones at the end are kept. Text after the last break would not be returned, but it fails the
// check below.
std::vector<std::u16string> sampleLines() {
    std::vector<std::u16string> lines;
    std::u16string line;
    for (const char16_t c : fromUtf8(kInitialSampleText)) {
        if (c == u'\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    EXPECT_TRUE(line.empty()) << "the text ends with a line break";
    return lines;
}

std::u16string blanks(std::size_t count) {
    return std::u16string(count, u' ');
}

TEST(PrintingSampleReceipt, TwentyLinesExactly) {
    const std::vector<std::u16string> expected = {blanks(10) + u"ООО \"ОБРАЗЕЦ\"",
                                                  std::u16string(32, u'~'),
                                                  blanks(2) + u"1" + blanks(21) + u"_1200.00",
                                                  u"!ИТОГ" + blanks(8) + u"_1200.00",
                                                  u"ДОК. 00123456",
                                                  u"#1234" + blanks(9) + u"K30 06-08-10 15:11",
                                                  u"ИНН" + blanks(9) + u"0123456789",
                                                  u"^ККМ С [ФП]" + blanks(13) + u"1234567^",
                                                  blanks(16) + u"ЭКЛЗ 0123456789",
                                                  blanks(16) + u"00000001 #012345",
                                                  u"?" + blanks(9) + u"СПАСИБО",
                                                  u"?" + blanks(6) + u"ЗА ПОКУПКУ!",
                                                  u"",
                                                  u"",
                                                  u"",
                                                  u"",
                                                  u"",
                                                  u"",
                                                  u"",
                                                  u""};
    // Written out separately from the expected text, so a miscounted blank in a blanks() call
    // shows here. The first line, for example, is 10 blanks and 13 characters, 23 in all. Prefix
    // and markup characters count too.
    const std::size_t lengths[] = {23, 32, 32, 21, 13, 32, 22, 32, 31, 32,
                                   17, 18, 0,  0,  0,  0,  0,  0,  0,  0};

    const std::vector<std::u16string> lines = sampleLines();
    // Fatal, because the loop uses the line index on expected and lengths, which hold twenty
    // entries each.
    ASSERT_EQ(lines.size(), 20u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
        EXPECT_EQ(lines[i].size(), lengths[i]) << "line " << i + 1;
        // Windows-1251 can hold every character of it.
        EXPECT_EQ(cp1251ToUnicode(unicodeToCp1251(lines[i])), lines[i]) << "line " << i + 1;
    }
}

TEST(PrintingSampleReceipt, PrefixesSelectTheirStyles) {
    const std::vector<std::u16string> lines = sampleLines();
    // Stops the test before lines[3] and lines[10] are used below on a shorter list.
    ASSERT_EQ(lines.size(), 20u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const MarkedLine marked = markupLine(unicodeToCp1251(lines[i]));
        const std::size_t number = i + 1;
        const LineStyle expected = number == 4                    ? LineStyle::Bold
                                   : number == 8                  ? LineStyle::FiscalSign
                                   : number == 11 || number == 12 ? LineStyle::Double
                                                                  : LineStyle::Plain;
        EXPECT_EQ(marked.style, expected) << "line " << number;
    }
    // Markup removes the leading "!" but leaves the "_" before the amount in the text.
    EXPECT_EQ(markupLine(unicodeToCp1251(lines[3])).text, unicodeToCp1251(u"ИТОГ        _1200.00"));
    // Only the "?" goes; the nine blanks after it are part of the text and must stay.
    EXPECT_EQ(markupLine(unicodeToCp1251(lines[10])).text, unicodeToCp1251(u"         СПАСИБО"));
}

} // namespace
} // namespace tarvel
