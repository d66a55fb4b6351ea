// The reply reader's handshake, time-out rules and escape rule, on the scripted port.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "link/control_bytes.h"
#include "link/reply_reader.h"
#include "support/scripted_port.h"

namespace tarvel {
namespace {

using namespace ctl;
using test::kTimeout;
using test::ReadEvent;
using test::repeated;
using test::ScriptedPort;
using test::scriptOf;

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kChecksum = 0x5A;

// The register accepts the command, announces its reply, and sends a frame starting with STX.
std::vector<ReadEvent> announcedFrame(std::vector<ReadEvent> afterStx) {
    return scriptOf({{ACK, ENQ, STX}, afterStx});
}

std::string repeatText(const std::string &piece, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(ReplyReader, NormalHandshake) {
    ScriptedPort port({ACK, ENQ, STX, 0x41, 0x00, ETX, kChecksum, EOT});
    EXPECT_EQ(readReply(port), "02410003");
    EXPECT_EQ(port.sent, (Bytes{EOT, ACK, ACK}));
    // EOT after the register's ACK, ACK after its ENQ, ACK after the checksum.
    EXPECT_EQ(port.readsBeforeSend, (std::vector<std::size_t>{1, 2, 7}));
    EXPECT_EQ(port.reads, 8u);
}

// Every byte sequence after STX, with the text it leaves; the reader must stop at the ending
// ETX, so the checksum and EOT are the next two reads and the trailing byte is never read.
TEST(ReplyReader, UndoesEscapesAndStopsAtTheUnescapedEtx) {
    struct Case {
        Bytes afterStx;
        std::string reply;
    };
    const Case cases[] = {
        {{0x41, 0x00, ETX}, "02410003"},
        {{0x41, DLE, ETX, 0x42, ETX}, "0241034203"},
        {{0x41, DLE, DLE, 0x42, ETX}, "0241104203"},
        {{0x41, DLE, DLE, ETX}, "02411003"},
        {{DLE, DLE, DLE, ETX, ETX}, "02100303"},
        {{0x41, DLE, 0x42, ETX}, "0241104203"},
        {{ETX}, "0203"},
        {{0x41, 0x00, DLE, DLE, DLE, ETX, 0x24, ETX}, "02410010032403"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("expecting " + c.reply);
        const std::vector<ReadEvent> frame(c.afterStx.begin(), c.afterStx.end());
        ScriptedPort port(scriptOf({{ACK, ENQ, STX}, frame, {kChecksum, EOT, 0x77}}));

        EXPECT_EQ(readReply(port), c.reply);
        EXPECT_EQ(port.reads, 3 + c.afterStx.size() + 2);
        EXPECT_EQ(port.sent, (Bytes{EOT, ACK, ACK}));
        EXPECT_EQ(port.readsBeforeSend.back(), 3 + c.afterStx.size() + 1);
    }
}

TEST(ReplyReader, AnswersEveryTimeOutAfterAckWithAnotherEot) {
    ScriptedPort port(scriptOf({{ACK}, repeated(kTimeout, 3), {ENQ, STX, ETX, kChecksum, EOT}}));
    EXPECT_EQ(readReply(port), "0203");
    EXPECT_EQ(port.sent, (Bytes{EOT, EOT, EOT, EOT, ACK, ACK}));
}

TEST(ReplyReader, PassesOverOtherBytesWhileWaitingForEnq) {
    ScriptedPort port({ACK, NAK, 0x00, ACK, 0xFF, ENQ, STX, ETX, kChecksum, EOT});
    EXPECT_EQ(readReply(port), "0203");
    // The second ACK is answered too; NAK and the rest are not.
    EXPECT_EQ(port.sent, (Bytes{EOT, EOT, ACK, ACK}));
}

TEST(ReplyReader, EnqInTheFirstReadIsNotActedOnUntilTheWaitForEnq) {
    {
        SCOPED_TRACE("held over a time-out, the ENQ counts");
        ScriptedPort port({ENQ, kTimeout, STX, 0x41, 0x00, ETX, kChecksum, EOT});
        EXPECT_EQ(readReply(port), "02410003");
        EXPECT_EQ(port.sent, (Bytes{ACK, ACK}));
        EXPECT_EQ(port.readsBeforeSend.front(), 2u);
    }
    {
        SCOPED_TRACE("replaced by another byte, the ENQ is gone");
        ScriptedPort port({ENQ, 0x00, ENQ, STX, ETX, kChecksum, EOT});
        EXPECT_EQ(readReply(port), "0203");
        EXPECT_EQ(port.sent, (Bytes{ACK, ACK}));
        EXPECT_EQ(port.readsBeforeSend.front(), 3u);
    }
}

TEST(ReplyReader, GivesUpAfterFiftyReadsWithoutEnq) {
    struct Case {
        const char *name;
        std::vector<ReadEvent> script;
        Bytes sent;
    };
    const Case cases[] = {
        {"silence", {}, {}},
        {"ACK then NAKs", scriptOf({{ACK}, repeated(NAK, 50), {ENQ, STX, ETX}}), {EOT}},
        {"ENQ one read too late", scriptOf({repeated(kTimeout, 51), {ENQ, STX, ETX}}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPort port(c.script);
        EXPECT_EQ(readReply(port), "");
        EXPECT_EQ(port.reads, 51u);
        EXPECT_EQ(port.sent, c.sent);
    }
}

// The register answers the frame with NAK and says nothing more: it refused the frame, and the
// reader ends after the next read instead of waiting out fifty more (ten seconds at the
// register's time-out). A NAK that more bytes follow is passed over as before.
TEST(ReplyReader, ANakFollowedBySilenceEndsTheWaitAtOnce) {
    struct Case {
        const char *name;
        std::vector<ReadEvent> script;
        std::size_t reads;
        bool refused;
        std::string reply;
    };
    const Case cases[] = {
        {"NAK, then silence", {NAK}, 2, true, ""},
        {"ACK, NAK, then silence", {ACK, NAK}, 3, true, ""},
        {"NAK, then the ENQ after all", {NAK, ENQ, STX, ETX, kChecksum, EOT}, 6, false, "0203"},
        {"silence, then a late NAK", scriptOf({repeated(kTimeout, 10), {NAK}}), 12, true, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPort port(c.script);
        const ReplyFrame reply = readReplyFrame(port);
        EXPECT_EQ(port.reads, c.reads);
        EXPECT_EQ(reply.refused, c.refused);
        EXPECT_EQ(reply.hex, c.reply);
    }
}

TEST(ReplyReader, EnqAtTheFiftiethWaitingReadStillCounts) {
    ScriptedPort port(
        scriptOf({repeated(kTimeout, 50), {ENQ, STX, 0x41, 0x00, ETX, kChecksum, EOT}}));
    EXPECT_EQ(readReply(port), "02410003");
    EXPECT_EQ(port.sent, (Bytes{ACK, ACK}));
}

TEST(ReplyReader, LeavesNothingOfAnEarlierReply) {
    ScriptedPort port({ACK, ENQ, STX, 0x41, 0x00, ETX, kChecksum, EOT});
    EXPECT_EQ(readReply(port), "02410003");
    EXPECT_EQ(readReply(port), ""); // the script has run out: the register stays silent
    EXPECT_EQ(port.reads, 8u + 51u);
}

TEST(ReplyReader, EnqThenSilenceGivesNoReplyButClosesTheExchange) {
    ScriptedPort port({ACK, ENQ});
    EXPECT_EQ(readReply(port), "");
    // 2 handshake reads, 50 waiting for STX, then the checksum and EOT reads around our ACK.
    EXPECT_EQ(port.reads, 54u);
    EXPECT_EQ(port.sent, (Bytes{EOT, ACK, ACK}));
    EXPECT_EQ(port.readsBeforeSend.back(), 53u);
}

TEST(ReplyReader, ReplyCountsOnlyFromARealStx) {
    {
        SCOPED_TRACE("no STX within fifty reads");
        ScriptedPort port(scriptOf({{ACK, ENQ}, repeated(0x41, 50), {STX, ETX, EOT}}));
        EXPECT_EQ(readReply(port), "");
        EXPECT_EQ(port.reads, 54u); // the late STX is taken as the checksum, its ETX as EOT
        EXPECT_EQ(port.sent, (Bytes{EOT, ACK, ACK}));
    }
    {
        SCOPED_TRACE("STX at the fiftieth read, after other bytes and time-outs");
        ScriptedPort port(scriptOf({{ACK, ENQ},
                                    repeated(0x00, 20),
                                    repeated(kTimeout, 29),
                                    {STX, 0x41, ETX, kChecksum, EOT}}));
        EXPECT_EQ(readReply(port), "024103");
        EXPECT_EQ(port.reads, 2u + 50u + 2u + 2u);
    }
}

// A register that falls silent mid-frame: the text keeps what came, nothing is repeated, and
// the next two reads are still the closing handshake.
TEST(ReplyReader, SilenceEndsTheFrameWithWhatReallyCame) {
    struct Case {
        std::vector<ReadEvent> afterStx;
        std::string reply;
    };
    const Case cases[] = {
        {{kTimeout}, "02"},
        {{0x41, 0x42, kTimeout}, "024142"},
        {{0x41, DLE, kTimeout}, "024110"}, // the DLE came, whatever it was to escape
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("expecting " + c.reply);
        ScriptedPort port(scriptOf({{ACK, ENQ, STX}, c.afterStx, {0x99, EOT, 0x77}}));
        EXPECT_EQ(readReply(port), c.reply);
        EXPECT_EQ(port.reads, 3 + c.afterStx.size() + 2);
        EXPECT_EQ(port.sent, (Bytes{EOT, ACK, ACK}));
    }
}

// The register took the command when its ACK or the ENQ of its reply really came, however the
// reply then went; a byte held over a time-out is no answer of its own.
TEST(ReplyReader, SaysWhetherTheRegisterTookTheCommand) {
    struct Case {
        const char *name;
        std::vector<ReadEvent> script;
        bool acknowledged;
        bool complete;
    };
    const Case cases[] = {
        {"whole reply", {ACK, ENQ, STX, 0x41, 0x00, ETX, kChecksum, EOT}, true, true},
        {"ACK, then silence", {ACK}, true, false},
        {"ACK, ENQ, then silence", {ACK, ENQ}, true, false},
        {"ENQ without ACK", {ENQ, kTimeout, STX, ETX, kChecksum, EOT}, true, true},
        {"ACK late in the wait for ENQ", scriptOf({repeated(kTimeout, 30), {ACK}}), true, false},
        {"silence", {}, false, false},
        {"NAK and other bytes only", scriptOf({{NAK}, repeated(0x41, 60)}), false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPort port(c.script);
        const ReplyFrame reply = readReplyFrame(port);
        EXPECT_EQ(reply.acknowledged, c.acknowledged);
        EXPECT_EQ(reply.complete, c.complete);
    }
}

TEST(ReplyReader, KeepsAHundredBytesWhenNoEtxCame) {
    {
        SCOPED_TRACE("plain data");
        ScriptedPort port(announcedFrame(repeated(0x41, 150)));
        EXPECT_EQ(readReply(port), "02" + repeatText("41", 100));
        EXPECT_EQ(port.reads, 3u + 100u + 2u);
        EXPECT_EQ(port.sent, (Bytes{EOT, ACK, ACK}));
        EXPECT_EQ(port.readsBeforeSend.back(), 3u + 100u + 1u);
    }
    {
        SCOPED_TRACE("escaped data: a hundred reads make fifty bytes");
        ScriptedPort port(announcedFrame(repeated(DLE, 150)));
        EXPECT_EQ(readReply(port), "02" + repeatText("10", 50));
        EXPECT_EQ(port.reads, 3u + 100u + 2u);
    }
}

} // namespace
} // namespace tarvel

namespace tarvel {
namespace {

// Whether the frame came to its unescaped ETX: a reply whose text happens to end in "03" (an
// escaped data ETX) is still cut short.
TEST(ReplyReader, SaysWhetherTheFrameCameWhole) {
    struct Case {
        std::vector<ReadEvent> script;
        std::string reply;
        bool complete;
    };
    const Case cases[] = {
        {{ACK, ENQ, STX, 0x41, 0x00, ETX, kChecksum, EOT}, "02410003", true},
        {{ACK, ENQ, STX, 0x41, 0x00}, "024100", false},
        {{ACK, ENQ, STX, 0x41, DLE, ETX}, "024103", false},
        {{ACK, ENQ, STX}, "02", false},
        {{ACK}, "", false},
    };
    for (const Case &c : cases) {
        ScriptedPort port(c.script);
        const ReplyFrame frame = readReplyFrame(port);
        EXPECT_EQ(frame.hex, c.reply);
        EXPECT_EQ(frame.complete, c.complete) << c.reply;
    }
}

} // namespace
} // namespace tarvel
