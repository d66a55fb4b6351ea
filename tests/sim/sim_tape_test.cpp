// Printed lines on the receipt tape: the register's code page read back, the style in front.
#include "sim/tool_side.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

namespace tarvel::testing {
namespace {

const Bytes boldParameters{0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00};

// Each character behind a 0x09, blanks alone: how bold and double text goes out.
Bytes styled(const Bytes &text) {
    Bytes out;
    for (std::uint8_t c : text) {
        if (c != ' ') out.push_back(0x09);
        out.push_back(c);
    }
    return out;
}

// ASCII as it is, no recoding: for the parts of the lines that are Latin.
Bytes ascii(const std::string &text) {
    return Bytes(text.begin(), text.end());
}

const Bytes ITOG{0x88, 0x92, 0x8E, 0x83};                      // ИТОГ
const Bytes SPASIBO{0x91, 0x8F, 0x80, 0x91, 0x88, 0x81, 0x8E}; // СПАСИБО
const Bytes lowerCase{0xA0, 0xAF, 0xE0, 0xEF};                 // апря
const Bytes signs{0xB9, 0xB8, 0xB0};                           // №ё°
const Bytes fiscalSign{0x09, 0xFC, 0x09, 0xF2};

struct TapeCase {
    const char *what;
    std::uint8_t command;
    Bytes body; // parameters and text
    std::string tape;
};

void PrintTo(const TapeCase &c, std::ostream *out) {
    *out << c.what;
}

class SimTape : public ::testing::TestWithParam<TapeCase> {};

TEST_P(SimTape, PrintedLineAppearsInItsStyle) {
    SimProcess sim;
    ToolSide tool(sim.portPath());
    Bytes got = tool.exchange(commandFrame(0x30, GetParam().command, GetParam().body));
    EXPECT_EQ(got, (Bytes{ACK, ENQ} + replyOnLine({GetParam().command, 0x00}) + Bytes{EOT}));
    EXPECT_EQ(sim.tapeLines(), std::vector<std::string>{GetParam().tape});
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SimTape,
    ::testing::Values(
        TapeCase{"plain", 0x4C, ITOG, "plain  | ИТОГ"},
        TapeCase{"plainEmpty", 0x4C, {}, "plain  | "},
        TapeCase{"lowerCaseAndSigns", 0x4C, lowerCase + ascii(" ") + signs, "plain  | апря №ё°"},
        TapeCase{"bold", 0x87, boldParameters + styled(ITOG + ascii("        _1200.00")),
                 "bold   | ИТОГ        _1200.00"},
        TapeCase{"boldEmpty", 0x87, boldParameters, "bold   | "},
        TapeCase{"double", 0x4C, styled(ascii("         ") + SPASIBO), "double |          СПАСИБО"},
        TapeCase{"fiscal", 0x4C,
                 ascii("^") + Bytes{0x8A, 0x8A, 0x8C, ' ', 0x91, ' '} + fiscalSign +
                     ascii("             1234567^"),
                 "fiscal | ^ККМ С <ФП>             1234567^"},
        TapeCase{"shortFiscalIsPlain", 0x4C, ascii("^") + ITOG, "plain  | ^ИТОГ"},
        // A line the tool forgot to recode, and stray control bytes, show up as such.
        TapeCase{
            "unrecodedLetters", 0x4C, {0xC8, 0xD2, 0xCE, 0xC3}, "plain  | \\xC8\\xD2\\xCE\\xC3"},
        TapeCase{"halfStyledIsPlain", 0x4C, Bytes{0x09, 0x88} + ITOG, "plain  | \\x09ИИТОГ"}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(SimTapeLines, OnlyLinesTheRegisterAcceptedAndPrintedAreOnTheTape) {
    SimProcess sim({"--print-result-at", "2=67"});
    ToolSide tool(sim.portPath());
    auto line = [](std::string text) { return commandFrame(0x30, 0x4C, ascii(text)); };

    EXPECT_EQ(tool.exchange(line("one")),
              (Bytes{ACK, ENQ} + replyOnLine({0x4C, 0x00}) + Bytes{EOT}));
    Bytes refused = line("refused");
    refused.back() ^= 0xFF;
    tool.send(refused);
    EXPECT_EQ(tool.readBurst(), Bytes{NAK});
    // The second line the register takes finds no paper.
    EXPECT_EQ(tool.exchange(line("no paper")),
              (Bytes{ACK, ENQ} + replyOnLine({0x4C, 0x67}) + Bytes{EOT}));
    EXPECT_EQ(tool.exchange(line("three")),
              (Bytes{ACK, ENQ} + replyOnLine({0x4C, 0x00}) + Bytes{EOT}));

    EXPECT_EQ(sim.tapeLines(), (std::vector<std::string>{"plain  | one", "plain  | three"}));
}

} // namespace
} // namespace tarvel::testing
