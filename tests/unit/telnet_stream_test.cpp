// The Telnet layer of an rfc2217:// port and the COM-PORT-OPTION requests and answers.
#include "link/com_port_option.h"
#include "link/telnet_stream.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarvel::telnet {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Keeps the reader's output in one ordered list: data as "D xx", commands as "C verb option
// payload...".
struct Collected : TelnetSink {
    std::vector<std::string> items;
    void data(std::uint8_t byte) override { items.push_back("D " + std::to_string(byte)); }
    void command(Command c) override {
        std::string text = "C " + std::to_string(c.verb) + " " + std::to_string(c.option);
        for (std::uint8_t b : c.payload)
            text += " " + std::to_string(b);
        items.push_back(text);
    }
};

TEST(TelnetReader, SplitsDataFromCommandsInOrderAcrossAnyCut) {
    const Bytes stream{'A', IAC, IAC,  IAC, DO, kBinary, 'B', IAC, SB,  kComPortOption,
                       101, 0,   IAC,  IAC, 0,  0,       IAC, SE,  IAC, 241 /* NOP */,
                       'C', IAC, WILL, 3};
    const std::vector<std::string> expected{
        "D 65", "D 255", "C 253 0", "D 66", "C 250 44 101 0 255 0 0", "D 67", "C 251 3"};
    // Fed whole, and cut at every place: a command split between reads is completed.
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        SCOPED_TRACE(cut);
        TelnetReader reader;
        Collected out;
        reader.feed(std::span(stream).first(cut), out);
        reader.feed(std::span(stream).subspan(cut), out);
        EXPECT_EQ(out.items, expected);
    }
}

TEST(TelnetReader, AnOverlongSubnegotiationIsCutNotGrown) {
    Bytes stream{IAC, SB, kComPortOption};
    stream.insert(stream.end(), 10000, 7);
    stream.insert(stream.end(), {IAC, SE, 'x'});
    TelnetReader reader;
    Collected out;
    reader.feed(stream, out);
    ASSERT_EQ(out.items.size(), 2u);
    EXPECT_EQ(out.items[0].size(), std::string("C 250 44").size() + 2 * TelnetReader::kMaxPayload);
    EXPECT_EQ(out.items[1], "D 120");
}

TEST(TelnetWriter, Doubles0xFFInDataAndSubnegotiations) {
    Bytes out;
    for (std::uint8_t b : {0x00, 0xFF, 0x10, 0xFF})
        appendData(out, b);
    EXPECT_EQ(out, (Bytes{0x00, 0xFF, 0xFF, 0x10, 0xFF, 0xFF}));
    out.clear();
    const Bytes payload{1, 0x00, 0x00, 0x00, 0xFF};
    appendSubnegotiation(out, kComPortOption, payload);
    EXPECT_EQ(out, (Bytes{IAC, SB, 44, 1, 0, 0, 0, 0xFF, 0xFF, IAC, SE}));
}

TEST(OptionNegotiation, AsksOnceAnswersRequestsAndNeverLoops) {
    OptionNegotiation n;
    Bytes out;
    n.start(out);
    EXPECT_EQ(out, (Bytes{IAC, WILL, 0, IAC, DO, 0, IAC, WILL, 3, IAC, DO, 3, IAC, WILL, 44}));
    EXPECT_FALSE(n.settled());

    struct Step {
        std::uint8_t verb, option;
        Bytes answer;
    };
    const Step steps[] = {
        {DO, 0, {}},               // our WILL BINARY agreed: no answer
        {WILL, 0, {}},             // their BINARY agreed
        {WILL, 1, {IAC, DONT, 1}}, // ECHO: not for a binary line
        {DO, 24, {IAC, WONT, 24}}, // terminal type: none
        {WONT, 1, {}},             // a "no" to something we never use needs no answer
        {DONT, 3, {}},             // our SGA refused
        {WONT, 3, {}},             // theirs too
        {DO, 44, {}},              // COM-PORT-OPTION agreed
        {DO, 44, {}},              // said again: nothing more
        {DO, 3, {IAC, WILL, 3}},   // the server asks for SGA after all: agreed once
        {DO, 3, {}},
        {DONT, 0, {IAC, WONT, 0}}, // BINARY withdrawn: acknowledged
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::to_string(step.verb) + " " + std::to_string(step.option));
        Bytes answer;
        n.receive(step.verb, step.option, answer);
        EXPECT_EQ(answer, step.answer);
    }
    EXPECT_TRUE(n.settled());
    EXPECT_EQ(n.ours(kComPortOption), OptionState::Yes);
    EXPECT_EQ(n.ours(kBinary), OptionState::No);
    EXPECT_EQ(n.theirs(kBinary), OptionState::Yes);
    EXPECT_EQ(n.ours(kSuppressGoAhead), OptionState::Yes);
    EXPECT_EQ(n.theirs(kSuppressGoAhead), OptionState::Refused);
}

} // namespace
} // namespace tarvel::telnet

namespace tarvel::rfc2217 {
namespace {

TEST(ComPortOption, RequestsTheRegistersLine) {
    std::vector<std::string> texts;
    std::vector<std::vector<std::uint8_t>> payloads;
    for (const Request &r : lineRequests(115200)) {
        texts.push_back(requestText(r));
        payloads.push_back(requestPayload(r));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"SET-BAUDRATE 115200", "SET-DATASIZE 8",
                                               "SET-PARITY NONE", "SET-STOPSIZE 1",
                                               "SET-CONTROL NO FLOW CONTROL", "SET-CONTROL DTR ON",
                                               "SET-CONTROL RTS ON", "PURGE-DATA BOTH"}));
    EXPECT_EQ(payloads[0], (std::vector<std::uint8_t>{1, 0x00, 0x01, 0xC2, 0x00}));
    EXPECT_EQ(payloads[5], (std::vector<std::uint8_t>{5, 8}));
    EXPECT_EQ(payloads[7], (std::vector<std::uint8_t>{12, 3}));
}

TEST(ComPortOption, ReadsAnswersAndMatchesThemToTheirRequests) {
    const std::uint8_t baud[] = {101, 0x00, 0x00, 0x25, 0x80};
    const std::optional<Answer> speed = readAnswer(baud);
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->command, kSetBaudRate);
    EXPECT_EQ(speed->value, 9600u);
    EXPECT_TRUE(answersRequest({kSetBaudRate, 115200}, *speed));
    EXPECT_TRUE(isLineSetting({kSetBaudRate, 115200}));

    // A SET-CONTROL answer belongs to the request of its group.
    const std::uint8_t dtrOff[] = {105, 9};
    const std::optional<Answer> dtr = readAnswer(dtrOff);
    ASSERT_TRUE(dtr);
    EXPECT_TRUE(answersRequest({kSetControl, kControlDtrOn}, *dtr));
    EXPECT_FALSE(answersRequest({kSetControl, kControlRtsOn}, *dtr));
    EXPECT_FALSE(answersRequest({kSetControl, kControlNoFlow}, *dtr));
    EXPECT_FALSE(isLineSetting({kSetControl, kControlDtrOn}));
    EXPECT_EQ(valueText(kSetControl, 9), "DTR OFF");

    // Notifications, short payloads and requests are no answers.
    for (const std::vector<std::uint8_t> &bytes :
         {std::vector<std::uint8_t>{107, 0x30}, {106, 0}, {101, 0, 0}, {102}, {2, 8}, {}})
        EXPECT_FALSE(readAnswer(bytes));
}

} // namespace
} // namespace tarvel::rfc2217
