// The simulator's side of the link: probe answers, frame checks and the reply handshake.
#include "sim/tool_side.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

namespace tarvel::testing {
namespace {

// Plays the tool against a freshly started simulator in each test and compares the register's
// bytes exactly. Probe cases send a run of ENQs and check each answer; the link tests cover whole
// exchanges, refused frames, error results and time-outs. Where only the outcome matters they use
// exchange(); where a single step or a silence matters they send the control bytes by hand.
// Expected replies are built as plain data and escaped by replyOnLine().
struct ProbeCase {
    const char *what;
    std::vector<std::string> options;
    // The number of entries sets how many probes are sent; an empty entry means silence.
    std::vector<Bytes> answers; // to the first, second and third probe
};

void PrintTo(const ProbeCase &c, std::ostream *out) {
    *out << c.what;
}

class SimProbe : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(SimProbe, AnswersEachProbeAsConfigured) {
    SimProcess sim(GetParam().options);
    ToolSide tool(sim.portPath());
    for (std::size_t i = 0; i < GetParam().answers.size(); ++i) {
        tool.send(ENQ);
        // Reading a burst rather than one byte also catches anything sent beyond the expected
        // answer. A silent case waits out the 600 ms before the next probe.
        EXPECT_EQ(tool.readBurst(600, 200), GetParam().answers[i]) << "probe " << i + 1;
    }
}

// A --probe-at entry overrides --probe for that one probe, counted from 1. In "several" the first
// is silent, the second falls back to NAK and the third gets 0x0A.
INSTANTIATE_TEST_SUITE_P(
    Answers, SimProbe,
    ::testing::Values(ProbeCase{"ready", {}, {{ACK}, {ACK}, {ACK}}},
                      ProbeCase{"busy", {"--probe", "nak"}, {{NAK}, {NAK}, {NAK}}},
                      ProbeCase{"silent", {"--probe", "silent"}, {{}, {}, {}}},
                      ProbeCase{"anyByte", {"--probe", "ff"}, {{0xFF}, {0xFF}, {0xFF}}},
                      ProbeCase{"secondBusy", {"--probe-at", "2=nak"}, {{ACK}, {NAK}, {ACK}}},
                      ProbeCase{"several",
                                {"--probe", "nak", "--probe-at", "1=silent", "--probe-at", "3=0A"},
                                {{}, {NAK}, {0x0A}}}),
    [](const auto &info) { return std::string(info.param.what); });

class SimLink : public ::testing::Test {
protected:
    // Builds the 24 data bytes of a status reply, unescaped, with the four serial bytes at index
    // 10. The other values are what the simulator reports without options, such as date 24 12 31
    // and time 23 59.
    static Bytes statusData(Bytes serial) {
        Bytes data{0x3F, 0x00, 0x00, 0x24, 0x12, 0x31, 0x23, 0x59, 0x00, 0x00};
        data = data + serial + Bytes{0x1B, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x42, 0x00, 0x00};
        return data;
    }
};

TEST_F(SimLink, StatusReplyRunsTheWholeHandshakeWithEscapes) {
    SimProcess sim({"--serial", "00100345"});
    ToolSide tool(sim.portPath());
    Bytes frame = commandFrame(0x30, 0x3F);

    tool.send(frame);
    EXPECT_EQ(tool.read(1), Bytes{ACK});
    tool.send(EOT);
    EXPECT_EQ(tool.read(1), Bytes{ENQ});
    tool.send(ACK);
    // Two escapes make this 24 + 2 + 3 = 29 bytes. STX shifts the data by one, so the serial
    // starts at index 11 and takes six bytes with its DLEs.
    Bytes expected = replyOnLine(statusData({0x00, 0x10, 0x03, 0x45}));
    Bytes reply = tool.read(expected.size());
    EXPECT_EQ(reply, expected);
    // 0x10 and 0x03 each go out behind a DLE.
    EXPECT_EQ(Bytes(reply.begin() + 11, reply.begin() + 17),
              (Bytes{0x00, DLE, 0x10, DLE, 0x03, 0x45}));
    // The closing EOT comes only in answer to this second ACK.
    tool.send(ACK);
    EXPECT_EQ(tool.read(1), Bytes{EOT});
    EXPECT_TRUE(tool.readUntilQuiet(200).empty());

    // The trace holds raw line bytes, so the reply is compared with its DLEs still in place.
    EXPECT_EQ(sim.bytesReceived(), (frame + Bytes{EOT, ACK, ACK}));
    EXPECT_EQ(sim.bytesSent(), (Bytes{ACK, ENQ} + expected + Bytes{EOT}));
}

TEST_F(SimLink, ReplyFieldsComeFromTheOptions) {
    SimProcess sim({"--status-result", "9C", "--date", "250101", "--time", "0930", "--serial",
                    "87654321", "--model", "0E", "--mode", "23", "--shifts", "1234"});
    ToolSide tool(sim.portPath());
    // Each option lands at its own place: result at index 1, date at 3, time at 6, serial at 10,
    // model at 14, mode at 17 and shifts at 20.
    Bytes data{0x3F, 0x9C, 0x00, 0x25, 0x01, 0x01, 0x09, 0x30, 0x00, 0x00, 0x87, 0x65,
               0x43, 0x21, 0x0E, 0x00, 0x00, 0x23, 0x00, 0x00, 0x12, 0x34, 0x00, 0x00};
    EXPECT_EQ(tool.exchange(commandFrame(0x00, 0x3F)),
              (Bytes{ACK, ENQ} + replyOnLine(data) + Bytes{EOT}));
}

TEST_F(SimLink, ModeReplyCarriesTheGivenBytes) {
    SimProcess sim({"--mode-reply", "1004"});
    ToolSide tool(sim.portPath());
    // The checksum covers the DLE as well as the byte behind it. Here the two 0x10 cancel out,
    // leaving 0x45 ^ 0x04 ^ 0x03 = 0x42.
    EXPECT_EQ(
        tool.exchange(commandFrame(0x00, 0x45)),
        (Bytes{ACK, ENQ, STX, 0x45, DLE, 0x10, 0x04, ETX, 0x45 ^ DLE ^ 0x10 ^ 0x04 ^ ETX, EOT}));
}

TEST_F(SimLink, ChecksumMismatchIsRefusedAndTheRegisterStaysIdle) {
    SimProcess sim;
    ToolSide tool(sim.portPath());
    Bytes frame = commandFrame(0x30, 0x3F);
    frame.back() ^= 0x01;
    tool.send(frame);
    // A burst is read so that any byte following the NAK would fail the test.
    EXPECT_EQ(tool.readBurst(), Bytes{NAK});
    tool.send(ENQ);
    EXPECT_EQ(tool.read(1), Bytes{ACK});
}

TEST_F(SimLink, HeaderBytesAreTakenByPosition) {
    // Password 0x03 looks like ETX; the register must not end the frame there.
    SimProcess sim;
    ToolSide tool(sim.portPath());
    // The line carries 02 00 03 3F 03 3F. Ending the frame at the first 0x03 would take the
    // command as its checksum.
    Bytes got = tool.exchange(commandFrame(0x03, 0x3F));
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(Bytes(got.begin(), got.begin() + 4), (Bytes{ACK, ENQ, STX, 0x3F}));
}

TEST_F(SimLink, FrameWithoutZeroAfterStxIsRefused) {
    SimProcess sim;
    ToolSide tool(sim.portPath());
    Bytes frame = commandFrame(0x30, 0x3F);
    // The checksum starts at the password, so it still matches; the wrong second byte is the only
    // reason for the NAK.
    frame[1] = 0x01;
    tool.send(frame);
    EXPECT_EQ(tool.readBurst(), Bytes{NAK});
}

TEST_F(SimLink, CommandsTheRegisterCannotCarryOutGet66) {
    SimProcess sim;
    ToolSide tool(sim.portPath());
    auto resultOf = [&](const Bytes &frame) {
        Bytes got = tool.exchange(frame);
        // The result follows ACK, ENQ, STX and the command, hence index 4. 0xEE marks an answer
        // too short to hold one, so the comparison fails instead of reading past the end.
        return got.size() > 4 ? got[4] : 0xEE;
    };
    EXPECT_EQ(resultOf(commandFrame(0x00, 0x11)), 0x66) << "unknown command";
    EXPECT_EQ(resultOf(commandFrame(0x00, 0x3F, {0x41})), 0x66) << "status query with text";
    // Eleven bytes is the length of the bold parameters, so it is their values that are refused.
    EXPECT_EQ(resultOf(commandFrame(0x00, 0x87, Bytes(11, 0x00))), 0x66) << "not the bold set";
}

TEST_F(SimLink, WrongPasswordGets8CWhenTheRegisterHasOne) {
    SimProcess sim({"--password", "30"});
    ToolSide tool(sim.portPath());
    // A wrong password is no line error: the frame is acknowledged and the refusal arrives as a
    // result byte in a full reply.
    EXPECT_EQ(tool.exchange(commandFrame(0x31, 0x45)),
              (Bytes{ACK, ENQ} + replyOnLine({0x45, 0x8C}) + Bytes{EOT}));
    // The same process then takes the right password, so one refusal does not lock the register.
    EXPECT_EQ(tool.exchange(commandFrame(0x30, 0x45)),
              (Bytes{ACK, ENQ} + replyOnLine({0x45, 0x01}) + Bytes{EOT}));
}

TEST_F(SimLink, UnfinishedFrameIsAbandonedAfterSilence) {
    SimProcess sim;
    ToolSide tool(sim.portPath());
    tool.send(Bytes{STX, 0x00, 0x30});
    // The partial frame must be dropped without a NAK or any other byte.
    EXPECT_TRUE(tool.readUntilQuiet(1300).empty());
    // Idle again: an ENQ is a probe, not the frame's next byte.
    tool.send(ENQ);
    EXPECT_EQ(tool.read(1), Bytes{ACK});
}

TEST_F(SimLink, HandshakeIsGivenUpWhenTheToolStopsAnswering) {
    SimProcess sim;
    ToolSide tool(sim.portPath());
    tool.send(commandFrame(0x30, 0x3F));
    EXPECT_EQ(tool.read(1), Bytes{ACK});
    // No EOT: after its wait the register is idle and answers a probe.
    EXPECT_TRUE(tool.readUntilQuiet(2300).empty());
    tool.send(ENQ);
    EXPECT_EQ(tool.read(1), Bytes{ACK});
}

TEST_F(SimLink, RepeatedEotAndStrayBytesBetweenStepsArePassedOver) {
    // The 400 ms delay outlasts the 150 ms reads below, so several EOTs go out before the ENQ
    // comes.
    SimProcess sim({"--fault", "enq-delay=400"});
    ToolSide tool(sim.portPath());
    tool.send(commandFrame(0x30, 0x45));
    ASSERT_EQ(tool.read(1), Bytes{ACK});
    // The tool repeats its EOT while it waits for the ENQ, as a reader with a short time-out does.
    Bytes enq;
    // Twenty reads of 150 ms cap the wait at about 3 s.
    for (int i = 0; i < 20 && enq.empty(); ++i) {
        tool.send(EOT);
        enq = tool.read(1, 150);
    }
    ASSERT_EQ(enq, Bytes{ENQ});
    // The EOT and ENQ ahead of the ACK must neither end the handshake nor count as a probe.
    tool.send(Bytes{EOT, ENQ, ACK});
    // No ACK follows the reply, so the burst ends at its checksum, without an EOT.
    EXPECT_EQ(tool.readBurst(), replyOnLine({0x45, 0x01}));
}

} // namespace
} // namespace tarvel::testing
