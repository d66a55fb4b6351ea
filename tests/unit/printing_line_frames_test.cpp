// The four line frames byte by byte, for several passwords, and the fiscal-memory-sign line at
// the lengths where its buffer changes behaviour.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "printing/cp1251.h"
#include "printing/line_frames.h"
#include "printing/register_code_page.h"

namespace tarvel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Builder = std::function<Bytes(std::string_view, std::uint8_t)>;

// With password 0x00 the last byte of a frame is the checksumBase itself; the other values show
// that the password is XORed into it.
constexpr std::uint8_t kPasswords[] = {0x00, 0x01, 0x30, 0x5A, 0xA5, 0xFF};

const Builder kPlain = buildPlainLineFrame;
const Builder kDouble = buildDoubleLineFrame;
const Builder kBold = buildBoldLineFrame;
// Fits the three-argument builder to the Builder signature with a zeroed buffer for each call.
// Tests that look at what stays in the buffer call buildFiscalSignLineFrame themselves.
const Builder kFiscalSign = [](std::string_view line, std::uint8_t password) {
    PrintBuffer buffer{};
    return buildFiscalSignLineFrame(line, password, buffer);
};

Bytes repeat(std::size_t count, std::uint8_t byte) {
    // Parentheses, not braces: braces would ask for a list of two elements instead of count
    // copies.
    return Bytes(count, byte);
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The checksum worked out apart from the builders: XOR from the password at index 2 through ETX,
// without the last byte, which is the checksum itself. Writing i + 1 < size() rather than i <
// size() - 1 keeps a frame of no bytes from wrapping round.
std::uint8_t xorFromPassword(const Bytes &frame) {
    std::uint8_t sum = 0;
    for (std::size_t i = 2; i + 1 < frame.size(); ++i)
        sum ^= frame[i];
    return sum;
}

// A frame as sent: STX, 0x00, password, then `body` (command byte through ETX), then the
// checksum, which is the password XOR `checksumBase`.
struct FrameCase {
    const char *name;
    const Builder *builder;
    std::u16string line;
    // Holds no password, so one body serves every password in kPasswords.
    Bytes body;
    // The XOR of all bytes of body, written out rather than computed. For PlainTotal, 0x4C ^ 0x88
    // ^ 0x92 ^ 0x8E ^ 0x83 ^ 0x03 = 0x58, so password 0x01 gives a last byte of 0x59.
    std::uint8_t checksumBase;
};

// Stands where the other frames have the single byte 0x4C. Its four 0x01 bytes cancel out, so it
// adds 0x87 to the checksum: BoldEmpty has 0x87 ^ 0x03 = 0x84. It must stay above kFrameCases,
// which copies it during initialization in order of definition.
const Bytes kBoldHead = {0x87, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00};

// In the double and bold frames each character but a space is preceded by 0x09, while a space goes
// as a lone 0x20. The fiscal sign puts 0x09 0xFC 0x09 0xF2 over the four characters "[ФП]", so
// that line keeps its length.
const FrameCase kFrameCases[] = {
    {"PlainTotal", &kPlain, u"ИТОГ", {0x4C, 0x88, 0x92, 0x8E, 0x83, 0x03}, 0x58},
    {"PlainEmpty", &kPlain, u"", {0x4C, 0x03}, 0x4F},
    {"DoubleThanks", &kDouble, u"         СПАСИБО",
     join({{0x4C},
           repeat(9, 0x20),
           {0x09, 0x91, 0x09, 0x8F, 0x09, 0x80, 0x09, 0x91, 0x09, 0x88, 0x09, 0x81, 0x09, 0x8E},
           {0x03}}),
     0xEE},
    // A tab is no blank: it gets its own 0x09.
    {"DoubleTab", &kDouble, u"\tя ", {0x4C, 0x09, 0x09, 0x09, 0xEF, 0x20, 0x03}, 0x89},
    {"DoubleEmpty", &kDouble, u"", {0x4C, 0x03}, 0x4F},
    {"BoldTotal", &kBold, u"ИТОГ        _1200.00",
     join({kBoldHead,
           {0x09, 0x88, 0x09, 0x92, 0x09, 0x8E, 0x09, 0x83},
           repeat(8, 0x20),
           {0x09, 0x5F, 0x09, 0x31, 0x09, 0x32, 0x09, 0x30, 0x09, 0x30, 0x09, 0x2E, 0x09, 0x30,
            0x09, 0x30},
           {0x03}}),
     0xE1},
    {"BoldEmpty", &kBold, u"", join({kBoldHead, {0x03}}), 0x84},
    {"FiscalSignSample", &kFiscalSign, u"^ККМ С [ФП]             1234567^",
     join({{0x4C, 0x5E, 0x8A, 0x8A, 0x8C, 0x20, 0x91, 0x20, 0x09, 0xFC, 0x09, 0xF2},
           repeat(13, 0x20),
           {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x5E, 0x03}}),
     0x4C},
    {"FiscalSignAlone", &kFiscalSign, u"^", {0x4C, 0x5E, 0x03}, 0x11},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FrameCase; a failure then prints the case's name.
void PrintTo(const FrameCase &c, std::ostream *out) {
    *out << c.name;
}

class PrintingLineFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(PrintingLineFrames, BytesForEveryPassword) {
    const FrameCase &c = GetParam();
    for (const std::uint8_t password : kPasswords) {
        const Bytes expected = join({{0x02, 0x00, password},
                                     c.body,
                                     {static_cast<std::uint8_t>(password ^ c.checksumBase)}});
        EXPECT_EQ((*c.builder)(unicodeToCp1251(c.line), password), expected)
            << "password " << int(password);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, PrintingLineFrames, ::testing::ValuesIn(kFrameCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PrintingLineFrames, SampleVectorsHaveTheirLengths) {
    // 3 bytes before the body, 0x4C, 9 spaces, 7 letters at two bytes each, ETX and checksum: 3 +
    // 1 + 9 + 14 + 1 + 1 = 29.
    EXPECT_EQ(kDouble(unicodeToCp1251(u"         СПАСИБО"), 0).size(), 29u);
    // 3 + 12 of kBoldHead + 8 for the letters + 8 spaces + 16 for the amount + ETX and checksum =
    // 49.
    EXPECT_EQ(kBold(unicodeToCp1251(u"ИТОГ        _1200.00"), 0).size(), 49u);
    EXPECT_EQ(kFiscalSign(unicodeToCp1251(u"^ККМ С [ФП]             1234567^"), 0).size(), 38u);
}

TEST(PrintingLineFrames, PasswordChangeTouchesOnlyPasswordAndChecksum) {
    // Longer than 11 characters, so the fiscal frame carries its sign here too.
    const std::string line = unicodeToCp1251(u"^ККМ С [ФП] ИТОГ ё №");
    for (const Builder *builder : {&kPlain, &kDouble, &kBold, &kFiscalSign}) {
        const Bytes first = (*builder)(line, 0x12);
        const Bytes second = (*builder)(line, 0x34);
        ASSERT_EQ(first.size(), second.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            if (i == 2 || i + 1 == first.size()) {
                EXPECT_NE(first[i], second[i]) << i;
            } else {
                EXPECT_EQ(first[i], second[i]) << i;
            }
        }
        // All else being equal, the checksums differ by just what the passwords do: 0x12 ^ 0x34 =
        // 0x26.
        EXPECT_EQ(first.back() ^ second.back(), 0x12 ^ 0x34);
    }
}

// A fiscal-memory-sign line of n characters with distinct characters, so a shifted or missing
// sign shows: "^" then Cyrillic letters and digits in turn.
std::string fiscalLine(std::size_t n) {
    const std::string pool = unicodeToCp1251(
        u"АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдежзийклмнопрстуфхцчшщъыьэюя0123456789");
    std::string line = n == 0 ? "" : "^";
    // The pool has 74 characters, so a line longer than 75 starts it again.
    for (std::size_t k = 1; k < n; ++k)
        line += pool[(k - 1) % pool.size()];
    return line;
}

class PrintingFiscalSignLength : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PrintingFiscalSignLength, FrameIsWholeWithSignAndChecksumThroughEtx) {
    const std::size_t n = GetParam();
    const std::string line = fiscalLine(n);
    for (const std::uint8_t password : kPasswords) {
        PrintBuffer buffer{};
        const Bytes frame = buildFiscalSignLineFrame(line, password, buffer);
        // Six bytes go round the text: 0x02, 0x00, password, 0x4C, ETX and checksum. The sign
        // overwrites text and inserts nothing, so n + 6 holds on both sides of the limit of 11.
        ASSERT_EQ(frame.size(), n + 6);
        EXPECT_EQ(frame[0], 0x02);
        EXPECT_EQ(frame[1], 0x00);
        EXPECT_EQ(frame[2], password);
        EXPECT_EQ(frame[3], 0x4C);
        for (std::size_t k = 0; k < n; ++k) {
            // Characters 7 to 10 of the line are frame bytes 11 to 14, since the text starts at
            // frame byte 4. They are compared with the sign below instead.
            const bool underSign = n > 11 && k >= 7 && k <= 10;
            if (!underSign) {
                EXPECT_EQ(frame[4 + k], kodirowka3(static_cast<std::uint8_t>(line[k]))) << k;
            }
        }
        if (n > 11) {
            EXPECT_EQ(Bytes(frame.begin() + 11, frame.begin() + 15),
                      Bytes({0x09, 0xFC, 0x09, 0xF2}));
        }
        EXPECT_EQ(frame[4 + n], 0x03);
        EXPECT_EQ(frame.back(), xorFromPassword(frame));
    }
}

// 11 and 12 lie on either side of the sign's limit. With 55 characters ETX falls on position 59,
// the last that Shet_ks_buff covers, and with 56 it falls one past it. A line of 64 ends its frame
// at position 69.
INSTANTIATE_TEST_SUITE_P(Lengths, PrintingFiscalSignLength,
                         ::testing::Values(1, 7, 11, 12, 15, 32, 54, 55, 56, 64, 65, 300),
                         [](const auto &info) { return "length" + std::to_string(info.param); });

TEST(PrintingFiscalSign, ElevenCharactersKeepTheirTextTwelveCarryTheSign) {
    const std::string eleven = "^1234567890";
    const Bytes plain = kPlain(eleven, 0x21);
    EXPECT_EQ(kFiscalSign(eleven, 0x21), plain);
    EXPECT_EQ(plain.size(), 17u);

    const Bytes twelve = kFiscalSign("^1234567890X", 0x21);
    // The sign replaces '7', '8', '9' and '0', and 'X' keeps its place behind it. The two 0x09
    // bytes cancel out, so the checksum expression leaves them out.
    EXPECT_EQ(twelve, Bytes({0x02, 0x00, 0x21, 0x4C, '^', '1', '2', '3', '4', '5', '6', 0x09, 0xFC,
                             0x09, 0xF2, 'X', 0x03,
                             0x21 ^ 0x4C ^ '^' ^ '1' ^ '2' ^ '3' ^ '4' ^ '5' ^ '6' ^ 0xFC ^ 0xF2 ^
                                 'X' ^ 0x03}));
}

TEST(PrintingFiscalSign, BufferHoldsTheFrameSentAndZeroBehindIt) {
    PrintBuffer buffer{};
    // Filled with a non-zero value so that the zeros expected behind the frame can only come from
    // the builder.
    buffer.fill(0xAA);
    const Bytes longest = buildFiscalSignLineFrame(fiscalLine(55), 0x5A, buffer);
    EXPECT_EQ(buffer[59], 0x03) << "ETX at the last position of the checksum range";
    EXPECT_EQ(buffer[60], longest.back());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 61), longest);
    for (std::size_t i = 61; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0x00) << i;

    // A shorter line clears what the longer one left.
    const Bytes alone = buildFiscalSignLineFrame("^", 0x5A, buffer);
    // Bytes left from the longer line would count in Shet_ks_buff, which covers positions 2 to 59
    // however short the line is.
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 7), alone);
    for (std::size_t i = 7; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0x00) << i;
}

TEST(PrintingFiscalSign, LongLineIsFramedOutsideTheClearedBuffer) {
    PrintBuffer buffer{};
    // Fills the buffer first, so that the zeros checked below show the long line clearing it. For
    // such a line the frame is found in the returned bytes alone.
    buildFiscalSignLineFrame(fiscalLine(32), 0x5A, buffer);
    const Bytes frame = buildFiscalSignLineFrame(fiscalLine(300), 0x5A, buffer);
    EXPECT_EQ(frame.size(), 306u);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        EXPECT_EQ(buffer[i], 0x00) << i;
}

TEST(PrintingPrintBuffer, ChecksumCoversPositionsTwoToFiftyNine) {
    PrintBuffer buffer{};
    buffer.fill(0xFF); // 58 equal bytes cancel out
    EXPECT_EQ(Shet_ks_buff(buffer), 0x00);
    // The two ends of the range get different values, and the 56 bytes of 0xFF between them cancel
    // out, so the result is 0x81 only if both ends are counted.
    buffer[2] = 0x01;
    buffer[59] = 0x80;
    buffer[0] = buffer[1] = buffer[60] = buffer[69] = 0x55;
    EXPECT_EQ(Shet_ks_buff(buffer), 0x01 ^ 0x80);

    Obnul2(buffer);
    for (const std::uint8_t byte : buffer)
        EXPECT_EQ(byte, 0x00);
}

} // namespace
} // namespace tarvel
