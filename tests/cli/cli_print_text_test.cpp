// `tarvel-cli print` prints only what the operator wrote: a UTF-8, Windows-1251 or code page 866
// receipt (told or told apart, or refused when its letters do not tell), UTF-16 by its
// byte-order mark, a byte-order mark dropped, and a character the register cannot print as
// written refused before the port is opened.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/cli_fixture.h"
#include "printing/cp1251.h"
#include "printing/cp866.h"
#include "printing/utf8_text.h"
#include "support/sample_receipt_tape.h"

namespace tarvel::testing {
namespace {

std::string utf8(const std::u16string &text) {
    return utf16ToUtf8(text);
}
std::string cp1251(const std::u16string &text) {
    return unicodeToCp1251(text);
}

// The text in code page 866, through the decoder's table turned round.
std::string cp866(const std::u16string &text) {
    std::string out;
    for (const char16_t c : text)
        for (int b = 0; b < 256; ++b)
            if (cp866ToUnicode(std::string(1, static_cast<char>(b)))[0] == c) {
                out += static_cast<char>(b);
                break;
            }
    return out;
}

// UTF-16 with its byte-order mark, as PowerShell 5's Out-File and `>` write it.
std::string utf16(const std::u16string &text, bool littleEndian) {
    std::string out = littleEndian ? "\xFF\xFE" : "\xFE\xFF";
    for (const char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        out += littleEndian ? low : high;
        out += littleEndian ? high : low;
    }
    return out;
}

const std::string kBom = "\xEF\xBB\xBF";

struct PrintCase {
    const char *name;
    std::vector<std::string> options; // before "print"
    bool fromFile;                    // else standard input
    std::string bytes;
    int status;
    std::vector<std::string> tape; // the register's tape, trailing blanks dropped
    std::string err;               // a part of standard error ("": no word on the encoding)
};

class CliPrintTextTest : public CliTest, public ::testing::WithParamInterface<PrintCase> {};

TEST_P(CliPrintTextTest, PrintsWhatWasWrittenOrNothing) {
    const PrintCase &c = GetParam();
    auto sim = registerOn({});
    std::vector<std::string> arguments = c.options;
    arguments.push_back("print");
    std::string input;
    if (c.fromFile) {
        const std::string file = (root / "receipt.txt").string();
        std::ofstream(file, std::ios::binary) << c.bytes;
        arguments.push_back(file);
    } else {
        arguments.push_back("-");
        input = c.bytes;
    }
    const CliResult r = run(arguments, input);
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.err.empty())
        EXPECT_EQ(r.err.find("прочитан как"), std::string::npos) << r.err;
    else
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.err << " in " << r.err;
    if (c.tape.empty()) {
        // Refused: the port was not even opened, so the register saw nothing at all.
        EXPECT_TRUE(sim->bytesReceived().empty());
        EXPECT_EQ(r.out, "");
        return;
    }
    SimProcess::waitUntil([&] { return sim->tapeLines().size() >= c.tape.size(); }, 3000);
    std::vector<std::string> tape = sim->tapeLines();
    for (std::string &line : tape)
        line = tapeLineTrimmed(line);
    EXPECT_EQ(tape, c.tape);
}

INSTANTIATE_TEST_SUITE_P(
    Receipts, CliPrintTextTest,
    ::testing::Values(
        // Told apart: valid UTF-8 is UTF-8, anything else Windows-1251; stderr says which.
        PrintCase{"Utf8File",
                  {},
                  true,
                  utf8(u"ИТОГО 100.00\n!Спасибо\n"),
                  0,
                  {"plain  | ИТОГО 100.00", "bold   | Спасибо"},
                  "прочитан как UTF-8"},
        PrintCase{"Cp1251File",
                  {},
                  true,
                  cp1251(u"ИТОГО 100.00\r\n!Спасибо\r\n"),
                  0,
                  {"plain  | ИТОГО 100.00", "bold   | Спасибо"},
                  "прочитан как Windows-1251"},
        PrintCase{
            "Cp1251Stdin", {}, false, cp1251(u"ИТОГО\n"), 0, {"plain  | ИТОГО"}, "Windows-1251"},
        // cmd's `echo Спасибо за покупку> чек.txt` writes the console's code page 866.
        PrintCase{"Cp866FileFromCmdEcho",
                  {},
                  true,
                  cp866(u"Спасибо за покупку\r\n"),
                  0,
                  {"plain  | Спасибо за покупку"},
                  "прочитан как CP866"},
        PrintCase{"Cp866Stdin",
                  {},
                  false,
                  cp866(u"ЧЕК N 5\r\n!ИТОГ =100.00\r\n"),
                  0,
                  {"plain  | ЧЕК N 5", "bold   | ИТОГ =100.00"},
                  "прочитан как CP866"},
        // Bytes that are letters in both code pages: refused until the operator says which.
        PrintCase{"UnclearPageRefused",
                  {},
                  false,
                  cp1251(u"он пел\n"),
                  65,
                  {},
                  "Укажите --encoding cp1251 или --encoding cp866"},
        PrintCase{"UnclearPageToldCp1251",
                  {"--encoding", "cp1251"},
                  false,
                  cp1251(u"он пел\n"),
                  0,
                  {"plain  | он пел"},
                  ""},
        PrintCase{"UnclearPageToldCp866",
                  {"--encoding", "IBM866"},
                  true,
                  cp1251(u"он пел\n"),
                  0,
                  {"plain  | юэ яхы"},
                  ""},
        // UTF-16 by its byte-order mark, whatever was told; a character past U+FFFF is one.
        PrintCase{"Utf16LittleEndianFile",
                  {},
                  true,
                  utf16(u"ИТОГО 100.00\r\n!Спасибо\r\n", true),
                  0,
                  {"plain  | ИТОГО 100.00", "bold   | Спасибо"},
                  "прочитан как UTF-16 LE"},
        PrintCase{"Utf16BigEndianStdin",
                  {"--encoding", "cp1251"},
                  false,
                  utf16(u"ИТОГО\n", false),
                  0,
                  {"plain  | ИТОГО"},
                  "прочитан как UTF-16 BE"},
        PrintCase{"Utf16Emoji",
                  {},
                  true,
                  utf16(u"ИТОГО\r\n\U0001F600\r\n", true),
                  65,
                  {},
                  "Строка 2, позиция 1: символа «\U0001F600» (U+1F600) нет в кодировке ФР"},
        PrintCase{"Utf16CutShort",
                  {},
                  true,
                  utf16(u"ИТОГО", true) + "\x0A",
                  65,
                  {},
                  "число его байтов нечётно"},
        PrintCase{"AsciiSaysNothing", {}, false, "TOTAL 1.00\n", 0, {"plain  | TOTAL 1.00"}, ""},
        // A byte-order mark is dropped, never printed: "?" in its place would print double.
        PrintCase{"BomOnStdin", {}, false, kBom + utf8(u"ИТОГО\n"), 0, {"plain  | ИТОГО"}, "UTF-8"},
        PrintCase{"BomInAFile",
                  {"--encoding", "utf-8"},
                  true,
                  kBom + utf8(u"ИТОГО\n"),
                  0,
                  {"plain  | ИТОГО"},
                  ""},
        // Forced: the operator's word is taken for files and standard input alike.
        PrintCase{"ForcedUtf8",
                  {"--encoding", "utf-8"},
                  true,
                  utf8(u"ИТОГО\n"),
                  0,
                  {"plain  | ИТОГО"},
                  ""},
        // UTF-8 "ТОГО" taken as Windows-1251 is "РўРћР“Рћ": "ў" is a byte the register prints
        // as another sign.
        PrintCase{"ForcedCp1251ReadsUtf8BytesAsWindows1251",
                  {"--encoding", "cp1251"},
                  true,
                  utf8(u"ТОГО\n"),
                  65,
                  {},
                  "Строка 1, позиция 2: символ «ў» (буква ў, U+045E) ФР печатает как другой знак"},
        PrintCase{"ForcedCp1251ReadsUtf8LettersAsWindows1251",
                  {"--encoding", "cp1251"},
                  true,
                  "\xD0\xD0\xE0\n",
                  0,
                  {"plain  | РРа"},
                  ""},
        PrintCase{"ForcedCp1251RefusesTheUndefinedByte",
                  {"--encoding", "cp1251"},
                  false,
                  utf8(u"ИТОГО\n"),
                  65,
                  {},
                  "Строка 1, позиция 2: управляющий символ «неопределённый символ 0x98» (U+0098)"},
        PrintCase{"ForcedUtf8RefusesWindows1251",
                  {"--encoding", "utf-8"},
                  false,
                  "TOTAL\n" + cp1251(u"ИТОГО\n"),
                  65,
                  {},
                  "Строка 2, позиция 1: байт 0xC8 — не UTF-8"},
        // Refused before anything is sent, with the line, the column and the character.
        PrintCase{"ControlByte",
                  {},
                  false,
                  utf8(u"ИТОГО\n100\x03.00\n"),
                  65,
                  {},
                  "Строка 2, позиция 4: управляющий символ «символ конца текста» (U+0003)"},
        PrintCase{"TabInAPlainLine", {}, true, "one\n\ttwo\n", 65, {}, "Строка 2, позиция 1"},
        PrintCase{"Delete", {}, false, "one\x7F\n", 65, {}, "«символ удаления» (U+007F)"},
        // Signs whose Windows-1251 bytes (0x80–0xBF) the register prints as others: refused with
        // the plain form to write, whether the receipt is UTF-8 or Windows-1251.
        PrintCase{"SignsTheRegisterPrintsOtherwise",
                  {},
                  false,
                  utf8(u"ИТОГО\nЁлка — №5 «да»\n"),
                  65,
                  {},
                  "Строка 2, позиция 1: символ «Ё» (буква Ё, U+0401) ФР печатает как другой знак; "
                  "напишите вместо него «Е»; и ещё 4 таких знака: —, №, «, »."},
        PrintCase{"NumberSignInWindows1251",
                  {},
                  true,
                  cp1251(u"Итог №5\r\n"),
                  65,
                  {},
                  "Строка 1, позиция 6: символ «№» (знак номера, U+2116) ФР печатает как другой "
                  "знак; напишите вместо него «N»."},
        PrintCase{"NoBreakSpace",
                  {},
                  false,
                  utf8(u"1\u00A0000\n"),
                  65,
                  {},
                  "Строка 1, позиция 2: неразрывный пробел (U+00A0)"},
        PrintCase{"EmojiAfterTheMarkup",
                  {},
                  false,
                  utf8(u"ИТОГО\n!\U0001F600 Спасибо\n"),
                  65,
                  {},
                  "Строка 2, позиция 2: символа «\U0001F600» (U+1F600) нет в кодировке ФР"},
        PrintCase{"CjkAtTheEnd", {}, true, utf8(u"ИТОГО 中\n"), 65, {}, "(U+4E2D)"},
        PrintCase{"BomInsideTheText",
                  {},
                  false,
                  utf8(u"ИТОГО\n\uFEFFДа\n"),
                  65,
                  {},
                  "Строка 2, позиция 1"},
        PrintCase{"LoneInvalidByteWhenUtf8IsTold",
                  {"--encoding", "utf-8"},
                  false,
                  "one\ntw\xFFo\n",
                  65,
                  {},
                  "Строка 2, позиция 3: байт 0xFF — не UTF-8"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace tarvel::testing
