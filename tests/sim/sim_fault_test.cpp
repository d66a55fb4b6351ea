// Faults on request: each breaks the reply handshake at its own step, after which the register
// is idle again.
#include "sim/tool_side.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <signal.h>

namespace tarvel::testing {
namespace {

// Starts the simulator with a fault option, plays the tool's part and compares the bytes that come
// back. The parameterised cases pair one fault with the bytes exchange() gathers before it stops,
// then probe until the register answers ACK. The remaining tests cover numbered faults, timing
// taken from the trace, a hangup and noise on an idle line. They mostly share one short command:
// modeFrame is 02 00 30 45 03 76 on the line.
const Bytes modeFrame = commandFrame(0x30, 0x45);
// Neither data byte needs a DLE, so the line carries 02 45 01 03 47.
const Bytes modeReply = replyOnLine({0x45, 0x01});

// Probes until the register answers, as it does once it has given up on the tool.
bool answersProbeAgain(const ToolSide &tool, int attempts = 8) {
    // A probe may go unanswered while the register still waits inside a handshake; eight tries of
    // 500 ms give it about 4 s.
    for (int i = 0; i < attempts; ++i) {
        tool.send(ENQ);
        Bytes answer = tool.read(1, 500);
        if (answer == Bytes{ACK}) return true;
    }
    return false;
}

struct FaultCase {
    const char *what;
    std::string fault;
    // Ends where exchange() stops following the handshake; empty means that not even an ACK came.
    Bytes registerSends;
};

void PrintTo(const FaultCase &c, std::ostream *out) {
    *out << c.what;
}

class SimFault : public ::testing::TestWithParam<FaultCase> {};

TEST_P(SimFault, BreaksTheHandshakeWhereAsked) {
    SimProcess sim({"--fault", GetParam().fault});
    ToolSide tool(sim.portPath());
    EXPECT_EQ(tool.exchange(modeFrame), GetParam().registerSends);
    EXPECT_TRUE(answersProbeAgain(tool));
}

// cut-reply counts the data bytes let through after STX: 0 leaves STX alone, and 9 exceeds the two
// there are, so both go out but no ETX. With garbage in front the reply does not begin with STX,
// so exchange() withholds its last ACK and no EOT is expected.
INSTANTIATE_TEST_SUITE_P(
    Steps, SimFault,
    ::testing::Values(
        FaultCase{"silentAfterFrame", "silent-after-frame", {}},
        FaultCase{"frameAnswer", "frame-answer=15", {NAK}}, FaultCase{"noEnq", "no-enq", {ACK}},
        FaultCase{"silentAfterEnq", "silent-after-enq", {ACK, ENQ}},
        FaultCase{"garbage", "garbage=FF0041", Bytes{ACK, ENQ, 0xFF, 0x00, 0x41} + modeReply},
        FaultCase{"cutReplyAtStx", "cut-reply=0", {ACK, ENQ, STX}},
        FaultCase{"cutReply", "cut-reply=1", {ACK, ENQ, STX, 0x45}},
        FaultCase{"cutReplyLongerThanData", "cut-reply=9", {ACK, ENQ, STX, 0x45, 0x01}},
        FaultCase{"noEtx", "no-etx", {ACK, ENQ, STX, 0x45, 0x01}},
        FaultCase{"flood", "flood=100", Bytes{ACK, ENQ} + Bytes(100, 0x41)}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(SimFaultFrames, NumberedFaultHitsOnlyThatGoodFrame) {
    // The number after @ counts good frames from 1: the first and fourth run whole, the second
    // meets silence, the third gets 0x0A.
    SimProcess sim({"--fault", "silent-after-frame@2", "--fault", "frame-answer=0A@3"});
    ToolSide tool(sim.portPath());
    Bytes whole = Bytes{ACK, ENQ} + modeReply + Bytes{EOT};
    Bytes refused = modeFrame;
    refused.back() ^= 0x01;

    EXPECT_EQ(tool.exchange(modeFrame), whole);
    tool.send(ENQ); // probes and refused frames do not count
    EXPECT_EQ(tool.read(1), Bytes{ACK});
    tool.send(refused);
    EXPECT_EQ(tool.read(1), Bytes{NAK});
    EXPECT_EQ(tool.exchange(modeFrame), Bytes{});
    EXPECT_EQ(tool.exchange(modeFrame), Bytes{0x0A});
    EXPECT_EQ(tool.exchange(modeFrame), whole);
}

TEST(SimFaultFrames, EnqDelayHoldsTheEnqBack) {
    SimProcess sim({"--fault", "enq-delay=500"});
    ToolSide tool(sim.portPath());
    tool.send(modeFrame);
    ASSERT_EQ(tool.read(1), Bytes{ACK});
    tool.send(EOT);
    ASSERT_EQ(tool.read(1, 3000), Bytes{ENQ});
    tool.send(ACK);
    EXPECT_EQ(tool.readBurst(), modeReply);

    // A missing EOT leaves -1 and stops at the assertion; a missing ENQ makes the difference
    // negative and fails the lower bound.
    double eotAt = -1, enqAt = -1;
    for (const TraceEntry &e : sim.readTrace()) {
        if (e.direction == TraceEntry::Direction::Received && e.byte == EOT) eotAt = e.seconds;
        if (e.direction == TraceEntry::Direction::Sent && e.byte == ENQ) enqAt = e.seconds;
    }
    ASSERT_GE(eotAt, 0);
    EXPECT_GE(enqAt - eotAt, 0.5);
    EXPECT_LT(enqAt - eotAt, 1.5);
}

TEST(SimFaultFrames, HangupComesBackOnANewTerminalUnderTheSameName) {
    SimProcess sim({"--fault", "hangup@1"});
    auto target = [&] { return std::filesystem::read_symlink(sim.portPath()); };
    auto before = target();
    ToolSide tool(sim.portPath());
    tool.send(modeFrame);

    // poll() reports POLLHUP and POLLERR even though only POLLIN is requested.
    pollfd p{tool.fd(), POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 3000), 1);
    EXPECT_TRUE(p.revents & (POLLHUP | POLLERR));
    std::uint8_t byte;
    EXPECT_LE(read(tool.fd(), &byte, 1), 0);

    ASSERT_TRUE(SimProcess::waitUntil([&] { return target() != before; }));
    ToolSide again(sim.portPath());
    // The fault was tied to frame 1, so this second frame runs whole.
    EXPECT_EQ(again.exchange(modeFrame), (Bytes{ACK, ENQ} + modeReply + Bytes{EOT}));
}

TEST(SimFaultFrames, Usr1SendsNoiseOnTheIdleLine) {
    SimProcess sim({"--flood-on-usr1", "300"});
    ToolSide tool(sim.portPath());
    sim.sendSignal(SIGUSR1);
    EXPECT_EQ(tool.read(300), Bytes(300, 0x55));
    EXPECT_TRUE(tool.readUntilQuiet(200).empty());
    // One attempt only: the noise must leave the register idle, with no wait to sit out.
    EXPECT_TRUE(answersProbeAgain(tool, 1));
}

TEST(SimFaultFrames, PaceSpacesBytesAtTheLineSpeed) {
    SimProcess sim({"--speed", "9600", "--pace", "--probe-at", "1=nak"});
    ToolSide tool(sim.portPath(), B9600);
    tool.send(ENQ);
    ASSERT_EQ(tool.read(1), Bytes{NAK});
    Bytes reply = tool.exchange(commandFrame(0x30, 0x3F));
    // The 27 are STX, 24 data bytes, ETX and checksum, so no data byte is escaped here.
    ASSERT_EQ(reply.size(), 2u + 27u + 1u); // ACK, ENQ, the status reply, EOT

    // The reply frame goes out in one burst after the tool's ACK to the ENQ, its first byte
    // one character time after that ACK and each further byte one character time later.
    std::vector<double> sent, received;
    for (const TraceEntry &e : sim.readTrace())
        (e.direction == TraceEntry::Direction::Sent ? sent : received).push_back(e.seconds);
    ASSERT_EQ(sent.size(), 1u + reply.size());
    ASSERT_EQ(received.size(), 1u + 6u + 3u); // probe, frame, EOT, ACK, ACK
    // Sent entries 0 to 2 are NAK, ACK and ENQ, so 3 is STX and 29 the checksum. Received entry 0
    // is the probe, 1 to 6 the frame, 7 the EOT and 8 the ACK to the ENQ.
    double burst = sent[3 + 26] - received[8];
    // Ten bits a character, with start and stop bit: about 1.04 ms, so 27 take at least 28.1 ms.
    double byteTime = 10.0 / 9600;
    EXPECT_GE(burst, 27 * byteTime);
    EXPECT_LT(burst, 27 * byteTime * 3 + 0.1);
}

} // namespace
} // namespace tarvel::testing
