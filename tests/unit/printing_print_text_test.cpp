// The check of a print job's text: a character Windows-1251 cannot write, or a control
// character, anywhere in a line, refuses the whole job and is named; everything the register can
// print passes unchanged.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "exchanges/print_job.h"
#include "printing/character_names.h"
#include "printing/cp1251.h"
#include "printing/line_markup.h"
#include "printing/print_text.h"
#include "printing/sample_receipt.h"
#include "printing/utf8_text.h"
#include "support/scripted_serial_port.h"

namespace tarvel {
namespace {

struct Refused {
    const char *name;
    std::u16string character; // one character, a surrogate pair for one beyond U+FFFF
    char32_t code;
    bool control;
};

const Refused kRefused[] = {
    {"emoji", u"\U0001F600", 0x1F600, false},
    {"CJK letter", u"中", 0x4E2D, false},
    {"byte-order mark", u"\uFEFF", 0xFEFF, false},
    {"replacement of an invalid byte", u"\uFFFD", 0xFFFD, false},
    {"Latin letter with accent", u"é", 0xE9, false},
    {"lone surrogate", std::u16string(1, char16_t(0xD83D)), 0xD83D, false},
    {"NUL", std::u16string(1, char16_t(0)), 0x00, true},
    {"ETX", u"\x03", 0x03, true},
    {"tab, the double-width prefix", u"\t", 0x09, true},
    {"carriage return", u"\r", 0x0D, true},
    {"ESC", u"\x1B", 0x1B, true},
    {"DEL", u"\x7F", 0x7F, true},
    {"C1 control that Windows-1251 leaves undefined", u"\u0098", 0x98, true},
    {"C1 next line", u"\u0085", 0x85, true},
};

// Where the character stands: before, between and after other text, and behind each markup
// character; `column` counts characters from 1.
struct Place {
    const char *name;
    std::u16string before;
    std::u16string after;
};

const Place kPlaces[] = {
    {"start", u"", u"ИТОГО 100.00"},
    {"middle", u"ИТОГО", u" 100.00"},
    {"end", u"ИТОГО 100.00", u""},
    {"alone", u"", u""},
    {"after bold markup", u"!", u"Спасибо"},
    {"after double markup", u"?", u"Спасибо"},
    {"after fiscal-sign markup", u"^", u"ККМ С [ФП] 1234567^"},
    {"after Cyrillic", u"ЖЯ", u"ж"},
};

TEST(PrintText, EachRefusedCharacterIsNamedWhereverItStands) {
    for (const Refused &r : kRefused) {
        for (const Place &p : kPlaces) {
            SCOPED_TRACE(std::string(r.name) + " at " + p.name);
            const std::vector<std::u16string> lines = {
                u"Первая строка", u"", p.before + r.character + p.after, u"Последняя"};
            const PrintText text = encodePrintText(lines);
            ASSERT_TRUE(text.refused);
            EXPECT_TRUE(text.lines.empty());
            EXPECT_EQ(text.refused->line, 3);
            EXPECT_EQ(text.refused->column, static_cast<int>(p.before.size()) + 1);
            EXPECT_EQ(text.refused->character, r.code);
            EXPECT_EQ(text.refused->control, r.control);
        }
    }
}

TEST(PrintText, ColumnsCountCharactersNotUtf16Units) {
    const PrintText text = encodePrintText({u"\U0001F600\U0001F600x\t"});
    ASSERT_TRUE(text.refused);
    EXPECT_EQ(text.refused->column, 1);
    const PrintText later = encodePrintText({u"ab\U0001F600"});
    ASSERT_TRUE(later.refused);
    EXPECT_EQ(later.refused->column, 3);
}

TEST(PrintText, EveryPrintableWindows1251CharacterPassesUnchanged) {
    std::string bytes;
    for (int b = 0x20; b < 0x100; ++b)
        if (b != 0x7F && (b < 0x80 || b > 0xBF)) bytes += static_cast<char>(b);
    // The markup characters themselves, at a line's start, are the line's style.
    const std::vector<std::u16string> lines = {cp1251ToUnicode(bytes),
                                               u"!" + cp1251ToUnicode(bytes), u"?Ж", u"^", u""};
    const PrintText text = encodePrintText(lines);
    ASSERT_FALSE(text.refused) << unprintableText(*text.refused);
    ASSERT_EQ(text.lines.size(), lines.size());
    EXPECT_EQ(text.lines[0], bytes);
    EXPECT_EQ(text.lines[1], "!" + bytes);
    EXPECT_EQ(text.lines[4], "");
    EXPECT_FALSE(findUnprintable(text.lines));
}

TEST(PrintText, TheSampleReceiptPassesAsTheCodecWritesIt) {
    std::vector<std::u16string> lines;
    std::vector<std::string> expected;
    std::string_view rest = kInitialSampleText;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::u16string line = utf8ToUtf16(rest.substr(0, end));
        lines.push_back(line);
        expected.push_back(unicodeToCp1251(line));
        rest.remove_prefix(end + 1);
    }
    ASSERT_EQ(lines.size(), 20u);
    const PrintText text = encodePrintText(lines);
    ASSERT_FALSE(text.refused) << unprintableText(*text.refused);
    EXPECT_EQ(text.lines, expected);
}

TEST(PrintText, TheMessageNamesLineColumnAndCharacter) {
    struct Message {
        UnprintableCharacter found;
        std::string text;
    };
    for (const Message &m : {
             Message{{11, 1, 0x1F600, false},
                     "Строка 11, позиция 1: символа «\U0001F600» (U+1F600) нет в кодировке ФР "
                     "(Windows-1251). Ничего не отправлено."},
             Message{{2, 7, 0x03, true},
                     "Строка 2, позиция 7: управляющий символ «символ конца текста» (U+0003) не "
                     "печатается на ФР. Ничего не отправлено."},
             Message{{1, 3, 0x09, true},
                     "Строка 1, позиция 3: управляющий символ «табуляция» (U+0009) не печатается "
                     "на ФР. Ничего не отправлено."},
             Message{{1, 3, 0x98, true},
                     "Строка 1, позиция 3: управляющий символ «неопределённый символ 0x98» "
                     "(U+0098) не печатается на ФР. Ничего не отправлено."},
             Message{{3, 1, 0x0401, false, true},
                     "Строка 3, позиция 1: символ «Ё» (буква Ё, U+0401) ФР печатает как другой "
                     "знак; напишите вместо него «Е». Ничего не отправлено."},
             Message{{1, 9, 0x00A0, false, true},
                     "Строка 1, позиция 9: неразрывный пробел (U+00A0) ФР печатает как другой "
                     "знак; напишите вместо него обычный пробел. Ничего не отправлено."},
             Message{{1, 2, 0x00AD, false, true},
                     "Строка 1, позиция 2: мягкий перенос (U+00AD) ФР печатает как другой знак; "
                     "уберите его. Ничего не отправлено."},
             Message{{1, 2, 0x00B0, false, true},
                     "Строка 1, позиция 2: символ «°» (знак градуса, U+00B0) ФР печатает как "
                     "другой знак. Ничего не отправлено."},
         })
        EXPECT_EQ(unprintableText(m.found), m.text);
}

// One refusal names the first sign and tells how many more of its kind the text holds and which,
// so a line with Ё, №, «, » and a dash takes one correction, not five tries; signs of another
// kind (an emoji here) wait for their own refusal.
TEST(PrintText, ARefusalCountsTheOthersOfItsKind) {
    struct Case {
        const char *name;
        std::vector<std::u16string> lines;
        int line, column, more;
        std::string othersSaid; // the part of the message before ". Ничего не отправлено."
    };
    const Case cases[] = {
        {"five signs on one line",
         {u"ИТОГ", u"Ёлка № «1» — да"},
         2,
         1,
         4,
         "напишите вместо него «Е»; и ещё 4 таких знака: №, «, », —"},
        {"the same sign twice, and one on a later line",
         {u"Ёж Ёж", u"ok", u"N№"},
         1,
         1,
         2,
         "напишите вместо него «Е»; и ещё 2 таких знака: №"},
        {"one more", {u"«a»"}, 1, 1, 1, "; и ещё 1 такой знак: »"},
        {"eleven more", {u"Ё" + std::u16string(11, u'Ё')}, 1, 1, 11, "; и ещё 11 таких знаков"},
        {"a lone one", {u"Ё😀"}, 1, 1, 0, "напишите вместо него «Е»"},
        {"control characters by name",
         {u"a	b	c"},
         1,
         2,
         2,
         "; и ещё 2 таких знака: символ начала заголовка"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PrintText text = encodePrintText(c.lines);
        ASSERT_TRUE(text.refused);
        EXPECT_EQ(text.refused->line, c.line);
        EXPECT_EQ(text.refused->column, c.column);
        EXPECT_EQ(text.refused->moreOfItsKind, c.more);
        const std::string message = unprintableText(*text.refused);
        EXPECT_TRUE(message.ends_with(c.othersSaid + ". Ничего не отправлено.")) << message;
    }
}

// Windows-1251 writes these as 0x80–0xBF, where the register's code page has other signs: each
// is refused wherever the text comes from (the operator's Unicode or bytes already in
// Windows-1251), named, and never passed as it is.
TEST(PrintText, EverySignTheRegisterPrintsOtherwiseIsRefusedAndNamed) {
    for (int b = 0x80; b <= 0xBF; ++b) {
        if (b == 0x98) continue; // undefined: a control character, above
        const std::string byte(1, static_cast<char>(b));
        const std::u16string character = cp1251ToUnicode(byte);
        SCOPED_TRACE(b);
        const PrintText text = encodePrintText({u"ИТОГ", u"a" + character + u"b"});
        ASSERT_TRUE(text.refused);
        EXPECT_EQ(text.refused->line, 2);
        EXPECT_EQ(text.refused->column, 2);
        EXPECT_EQ(text.refused->character, character[0]);
        EXPECT_FALSE(text.refused->control);
        EXPECT_TRUE(text.refused->printedOtherwise);
        const std::optional<UnprintableCharacter> asBytes = findUnprintable({"!x" + byte});
        ASSERT_TRUE(asBytes);
        EXPECT_EQ(asBytes->column, 3);
        EXPECT_TRUE(asBytes->printedOtherwise);
        ASSERT_TRUE(registerLookalike(character[0]));
        EXPECT_NE(unprintableText(*text.refused).find(registerLookalike(character[0])->name),
                  std::string::npos);
    }
}

// What the refusal suggests writing instead of the signs a receipt most often holds.
TEST(PrintText, ThePlainFormOfTheCommonSigns) {
    const std::pair<char16_t, const char *> cases[] = {
        {u'Ё', "Е"}, {u'ё', "е"}, {u'№', "N"},   {u'«', "\""},     {u'»', "\""},
        {u'–', "-"}, {u'—', "-"}, {u'…', "..."}, {u'\u00A0', " "}, {u'„', "\""},
    };
    for (const auto &[character, plain] : cases) {
        SCOPED_TRACE(plain);
        const std::optional<LookalikeCharacter> words = registerLookalike(character);
        ASSERT_TRUE(words);
        EXPECT_EQ(words->plain, plain);
    }
    EXPECT_FALSE(registerLookalike(u'Ж'));
    EXPECT_FALSE(registerLookalike(u'"'));
}

// Every C0 control and DEL has a name of its own, and the refusal shows the name, not the
// picture or box a font would draw for it.
TEST(PrintText, ControlCharactersAreNamedInWords) {
    std::set<std::string_view> names;
    for (char32_t c = 0; c <= 0x7F; c = c == 0x1F ? 0x7F : c + 1) {
        const std::optional<std::string_view> name = controlCharacterName(c);
        ASSERT_TRUE(name) << static_cast<unsigned>(c);
        names.insert(*name);
        const std::string text = unprintableText({1, 1, c, true});
        EXPECT_NE(text.find(*name), std::string::npos);
        EXPECT_EQ(text.find(utf16ToUtf8(
                      std::u16string(1, c == 0x7F ? char16_t(0x2421) : char16_t(0x2400 + c)))),
                  std::string::npos);
        for (char16_t raw : utf8ToUtf16(text))
            EXPECT_FALSE(raw < 0x20 || raw == 0x7F) << text;
    }
    EXPECT_EQ(names.size(), 33u);
    EXPECT_EQ(controlCharacterName(U'\t'), "табуляция");
    EXPECT_EQ(controlCharacterName(3), "символ конца текста");
    EXPECT_TRUE(controlCharacterName(0x85));
    EXPECT_FALSE(controlCharacterName(U'A'));
    EXPECT_FALSE(controlCharacterName(0xA0));
}

// The sample file holds every character Windows-1251 has a byte for, control characters
// included (they are saved and read back as they are); only a character without a byte stops the
// save, since it would come back as "?".
TEST(SampleFileText, OnlyACharacterWithoutAWindows1251ByteStopsTheSave) {
    for (const Refused &r : kRefused) {
        SCOPED_TRACE(r.name);
        const std::optional<UnprintableCharacter> found =
            findUnsavable({u"Первая", u"ab" + r.character + u"cd"});
        // C1 "next line" is the one control without a byte (0x85 is the ellipsis).
        if (r.control && r.code != 0x85) {
            EXPECT_FALSE(found);
            continue;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(found->line, 2);
        EXPECT_EQ(found->column, 3);
        EXPECT_EQ(found->character, r.code);
    }
    std::u16string everyByte;
    for (int b = 0; b < 0x100; ++b)
        everyByte += cp1251ToUnicode(std::string(1, static_cast<char>(b)));
    EXPECT_FALSE(findUnsavable({everyByte, u"", u"?Ё№"}));
    EXPECT_EQ(unsavableText({4, 2, 0x4E2D, false}),
              "Строка 4, позиция 2: символа «中» (U+4E2D) нет в кодировке файла (Windows-1251). "
              "Файл не сохранен.");
}

// The check before the job and the front ends' check name the same place: a column counts the
// markup character a bold or double-width line lost.
TEST(PrintText, MarkedLinesAreCheckedWhereTheOperatorWroteThem) {
    for (const char *written : {"TO\x03TAL", "!TO\x03TAL", "?TO\x03TAL", "^TO\x03TAL", "\x7F"}) {
        SCOPED_TRACE(written);
        const std::vector<std::string> lines = {"TOTAL", written};
        const PrintText asWritten = encodePrintText({u"TOTAL", cp1251ToUnicode(written)});
        ASSERT_TRUE(asWritten.refused);
        const std::optional<UnprintableCharacter> marked =
            findUnprintable(std::vector<MarkedLine>{markupLine(lines[0]), markupLine(lines[1])});
        ASSERT_TRUE(marked);
        EXPECT_EQ(marked->line, asWritten.refused->line);
        EXPECT_EQ(marked->column, asWritten.refused->column);
        EXPECT_EQ(marked->character, asWritten.refused->character);
        EXPECT_TRUE(marked->control);
        EXPECT_EQ(findUnprintable(lines)->column, asWritten.refused->column);
    }
    EXPECT_FALSE(findUnprintable(
        std::vector<MarkedLine>{markupLine(unicodeToCp1251(u"!Спасибо")), markupLine("")}));
}

// A control character before a character with no Windows-1251 byte is the one named, and the
// other way round.
TEST(PrintText, TheFirstRefusedCharacterOfALineIsNamed) {
    const std::pair<std::u16string, std::pair<int, bool>> cases[] = {
        {u"a	😀", {2, true}},
        {u"a😀	", {2, false}},
        {u"	", {1, true}},
        {u"中", {1, false}},
    };
    for (const auto &[line, expected] : cases) {
        const PrintText text = encodePrintText({line});
        ASSERT_TRUE(text.refused);
        EXPECT_EQ(text.refused->column, expected.first);
        EXPECT_EQ(text.refused->control, expected.second);
    }
}

// The print job itself refuses a control byte before it touches the port, whoever calls it.
TEST(PrintText, ThePrintJobSendsNothingForAControlByte) {
    test::ScriptedSerialPort port;
    port.setPortName("COM1");
    port.setBaudRateValue(9600);
    ASSERT_TRUE(port.Connect());
    const std::vector<std::string> lines = {"TOTAL", std::string("?TO\x03TAL")};
    const PrintJobResult result = runPrintJob(port, lines, 0x30, ExchangeContext{});
    ASSERT_TRUE(result.refused);
    EXPECT_EQ(result.refused->line, 2);
    EXPECT_EQ(result.refused->column, 4); // counted with the markup character
    EXPECT_TRUE(result.lines.empty());
    EXPECT_TRUE(port.sent.empty());
}

} // namespace
} // namespace tarvel
