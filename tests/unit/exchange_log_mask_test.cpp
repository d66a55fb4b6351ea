// The password's mask holds wherever the log starts or stops listening: every frame split at
// every byte by an attach, a detach or a flush, with passwords that look like control bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "exchanges/log/exchange_log.h"
#include "exchanges/log/recording_port.h"
#include "link/command_frame.h"
#include "link/hex_text.h"
#include "printing/cp1251.h"
#include "printing/line_frames.h"
#include "support/scripted_serial_port.h"

namespace tarvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

class CollectingSink : public LogSink {
public:
    void write(const LogLine &line) override { lines.push_back(line.text); }
    // The hex column of each sent frame, split into its byte columns. A short frame is one line
    // ("ПК→ФР  hex  meaning"); a long one is its meaning, then its bytes on indented lines below.
    std::vector<std::vector<std::string>> sentColumns() const {
        static const std::string kSent = "ПК→ФР  ";
        std::vector<std::vector<std::string>> all;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::size_t arrow = lines[i].find(kSent);
            if (arrow == std::string::npos) continue;
            const std::string rest = lines[i].substr(arrow + kSent.size());
            std::string hex;
            if (isHexColumn(rest)) {
                hex = rest.substr(0, rest.find("  "));
            } else {
                for (std::size_t j = i + 1; j < lines.size() && lines[j].starts_with(" "); ++j)
                    hex += lines[j] + " ";
            }
            std::istringstream split(hex);
            std::vector<std::string> columns;
            for (std::string column; split >> column;)
                columns.push_back(column);
            all.push_back(columns);
        }
        return all;
    }
    static bool isHexColumn(const std::string &text) {
        auto hexOrMask = [](char c) {
            return c == '*' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        };
        return text.size() >= 2 && hexOrMask(text[0]) && hexOrMask(text[1]) &&
               (text.size() == 2 || text[2] == ' ');
    }
    std::vector<std::string> lines;
};

// Where the log listens from, or stops, or is flushed.
enum class Cut { Attach, Detach, Flush };

struct MaskCase {
    std::string name;
    Bytes frame;
    bool announced; // sent as one frame, as the exchanges send theirs
};

void PrintTo(const MaskCase &c, std::ostream *out) {
    *out << c.name;
}

std::string columnOf(std::uint8_t byte) {
    return byteToHex(byte);
}

// The frame as a log shows it from its first byte: password and checksum hidden.
std::vector<std::string> maskedWhole(const Bytes &frame) {
    std::vector<std::string> columns;
    for (std::size_t i = 0; i < frame.size(); ++i)
        columns.push_back(i == 2 || i + 1 == frame.size() ? "**" : columnOf(frame[i]));
    return columns;
}

// A line either starts at the frame's start and hides the password and checksum places, or
// hides every byte: no line ever shows the password or the checksum.
void expectNothingRevealed(const CollectingSink &sink, const Bytes &frame) {
    for (const std::vector<std::string> &columns : sink.sentColumns()) {
        bool allHidden = true;
        for (const std::string &column : columns)
            allHidden = allHidden && column == "**";
        if (allHidden) continue;
        if (columns.size() > 2) {
            EXPECT_EQ(columns[2], "**") << "password shown";
        }
        if (columns.size() == frame.size()) {
            EXPECT_EQ(columns.back(), "**") << "checksum shown";
        }
        const std::vector<std::string> whole = maskedWhole(frame);
        if (columns.size() > 2 && columns.size() < frame.size()) {
            EXPECT_EQ(columns,
                      std::vector<std::string>(whole.begin(),
                                               whole.begin() + static_cast<long>(columns.size())));
        }
    }
}

struct Rig {
    Rig() : port(inner, log) { inner.Connect(); }
    test::ScriptedSerialPort inner;
    ExchangeLog log;
    RecordingPort port;
    CollectingSink window, trace;
};

// Sends `frame`, cutting it before byte `at`; then a read that times out ends the step.
void sendCut(Rig &rig, const MaskCase &c, Cut cut, std::size_t at) {
    if (c.announced) rig.port.announceFrame(c.frame.size());
    for (std::size_t i = 0; i <= c.frame.size(); ++i) {
        if (i == at) {
            switch (cut) {
            case Cut::Attach:
                rig.log.attach(rig.window);
                break;
            case Cut::Detach:
                rig.log.detach(rig.window);
                break;
            case Cut::Flush:
                rig.log.flush();
                break;
            }
        }
        if (i < c.frame.size()) rig.port.SendByte(c.frame[i]);
    }
    std::uint8_t ignored = 0;
    rig.port.ReadByte(ignored);
    rig.log.flush();
}

class ExchangeLogMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ExchangeLogMask, EveryCutKeepsThePasswordHidden) {
    const MaskCase &c = GetParam();
    const Bytes &frame = c.frame;
    const std::size_t n = frame.size();
    for (std::size_t at = 0; at <= n; ++at) {
        SCOPED_TRACE("cut before byte " + std::to_string(at));
        {
            SCOPED_TRACE("attach");
            Rig rig;
            sendCut(rig, c, Cut::Attach, at);
            expectNothingRevealed(rig.window, frame);
            const auto lines = rig.window.sentColumns();
            if (at == n) {
                EXPECT_TRUE(lines.empty());
            } else if (c.announced || at == 0) {
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0],
                          at == 0 ? maskedWhole(frame) : std::vector<std::string>(n - at, "**"));
            }
            rig.log.detach(rig.window);
        }
        {
            SCOPED_TRACE("detach");
            Rig rig;
            rig.log.attach(rig.window);
            rig.log.attach(rig.trace);
            sendCut(rig, c, Cut::Detach, at);
            expectNothingRevealed(rig.window, frame);
            expectNothingRevealed(rig.trace, frame);
            if (c.announced) {
                // The sink that stays gets the frame whole; the one that left, all or nothing.
                EXPECT_EQ(rig.trace.sentColumns(),
                          std::vector<std::vector<std::string>>{maskedWhole(frame)});
                EXPECT_EQ(rig.window.sentColumns(),
                          at == n ? std::vector<std::vector<std::string>>{maskedWhole(frame)}
                                  : std::vector<std::vector<std::string>>{});
            }
            rig.log.detach(rig.trace);
        }
        {
            SCOPED_TRACE("flush");
            Rig rig;
            rig.log.attach(rig.window);
            sendCut(rig, c, Cut::Flush, at);
            expectNothingRevealed(rig.window, frame);
            if (c.announced) {
                EXPECT_EQ(rig.window.sentColumns(),
                          std::vector<std::vector<std::string>>{maskedWhole(frame)});
            }
            rig.log.detach(rig.window);
        }
    }
}

std::vector<MaskCase> maskCases() {
    std::vector<MaskCase> cases;
    // Passwords that are STX, ETX, ENQ, ACK, DLE and NAK, and an ordinary one.
    for (const std::uint8_t password : {0x02, 0x03, 0x05, 0x06, 0x10, 0x15, 0x1E}) {
        CommandBuffer buffer{};
        const ShortFrame status = buildShortCommandFrame(password, kStatusCommand, buffer);
        const Bytes statusFrame(status.begin(), status.end());
        const Bytes line = buildPlainLineFrame(unicodeToCp1251(u"Итог 12"), password);
        const std::string tag = byteToHex(password);
        cases.push_back({"status_" + tag, statusFrame, true});
        cases.push_back({"printLine_" + tag, line, true});
        cases.push_back({"statusByteByByte_" + tag, statusFrame, false});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Frames, ExchangeLogMask, ::testing::ValuesIn(maskCases()),
                         [](const auto &info) { return info.param.name; });

std::string trimmed(const std::string &text) {
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The hex columns of the lines the register's side wrote, in order, in one form of the log: a
// short line's column between the arrow and its meaning, a long line's on the indented lines
// below its meaning.
std::vector<std::string> receivedColumns(const std::vector<LogLine> &lines, bool revealed) {
    static const std::string kReceived = "ФР→ПК  ";
    std::vector<std::string> columns;
    bool inReceived = false;
    for (const LogLine &line : lines) {
        const std::string &text = line.shown(revealed);
        std::string hex;
        const std::size_t arrow = text.find(kReceived);
        if (arrow != std::string::npos) {
            inReceived = true;
            const std::string rest = text.substr(arrow + kReceived.size());
            if (CollectingSink::isHexColumn(rest)) hex = rest.substr(0, rest.find("  "));
        } else if (inReceived && text.starts_with(" ") &&
                   CollectingSink::isHexColumn(trimmed(text))) {
            hex = text;
        } else {
            inReceived = false;
        }
        std::istringstream split(hex);
        for (std::string column; split >> column;)
            columns.push_back(column);
    }
    return columns;
}

class AllLines : public LogSink {
public:
    void write(const LogLine &line) override { lines.push_back(line); }
    std::vector<LogLine> lines;
};

// A line that echoes (a loop-back plug, a network server that sends back what it gets) returns
// the frame just sent: what comes back holds the password and the checksum in the same places,
// and the log hides them there as it hides them in the frame sent, whatever the password looks
// like to the reply's parser (an ETX ends the "reply" at the password, a DLE escapes).
TEST_P(ExchangeLogMask, AnEchoOfTheFrameHidesThePasswordAsTheFrameSent) {
    const MaskCase &c = GetParam();
    test::ScriptedSerialPort inner;
    std::vector<test::ReadEvent> echo(c.frame.begin(), c.frame.end());
    echo.push_back(test::kTimeout);
    inner.scripts[{"", 0}] = echo;
    inner.Connect();
    ExchangeLog log;
    RecordingPort port(inner, log);
    AllLines sink;
    log.attach(sink);
    if (c.announced) port.announceFrame(c.frame.size());
    for (const std::uint8_t byte : c.frame)
        port.SendByte(byte);
    for (std::uint8_t byte = 0; port.ReadByte(byte);) {
    }
    log.flush();
    log.detach(sink);

    std::vector<std::string> hex;
    for (const std::uint8_t byte : c.frame)
        hex.push_back(columnOf(byte));
    EXPECT_EQ(receivedColumns(sink.lines, false), maskedWhole(c.frame)) << "the masked log";
    EXPECT_EQ(receivedColumns(sink.lines, true), hex) << "the log with the password shown";
    const std::string password = byteToHex(c.frame[2]);
    for (const LogLine &line : sink.lines) {
        if (line.text.find("ФР→ПК") == std::string::npos) continue;
        // Read as a reply, the password would be its result code: "ответ: 1E-…".
        EXPECT_EQ(line.text.find("ответ: " + password), std::string::npos) << line.text;
    }
}

// A reply is no echo: its result code stands where a sent frame has the password, and stays
// shown when it happens to equal the password.
TEST(ExchangeLogEcho, AReplyWhoseResultCodeEqualsThePasswordIsShown) {
    CommandBuffer buffer{};
    const ShortFrame status = buildShortCommandFrame(0x00, kStatusCommand, buffer);
    test::ScriptedSerialPort inner;
    inner.scripts[{"", 0}] = {0x02, 0x3F, 0x00, 0x03, 0x3C, test::kTimeout};
    inner.Connect();
    ExchangeLog log;
    RecordingPort port(inner, log);
    AllLines sink;
    log.attach(sink);
    port.announceFrame(status.size());
    for (const std::uint8_t byte : status)
        port.SendByte(byte);
    for (std::uint8_t byte = 0; port.ReadByte(byte);) {
    }
    log.flush();
    log.detach(sink);
    EXPECT_EQ(receivedColumns(sink.lines, false),
              (std::vector<std::string>{"02", "3F", "00", "03", "3C"}));
}

} // namespace
} // namespace tarvel
