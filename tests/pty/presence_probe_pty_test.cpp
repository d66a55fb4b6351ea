// The presence probe over a real pseudo-terminal: what the register answers becomes the two
// digits of the probe's answer; silence costs a little over the input time-out.
#include "link/comm_port_driver.h"
#include "link/presence_probe.h"
#include "support/pty_pair.h"

#include <gtest/gtest.h>

#include <chrono>

using tarvel::TCommPortDriver;
using tarvel::testing::PtyPair;

namespace {

// Runs the probe against a port whose other end the test holds, so it can queue the register's
// answers and read back what was sent. The probe sends one 0x05, takes one byte and returns it as
// two hex digits; silence and a closed port both give 00, the same text as an answer of 0x00.
class ProbeOverPty : public ::testing::Test {
protected:
    void SetUp() override {
        port.setPortNameContext({});
        port.setPortName(pty.slavePath());
        ASSERT_TRUE(port.Connect());
    }
    PtyPair pty;
    TCommPortDriver port;
};

TEST_F(ProbeOverPty, TheAnswerByteBecomesTwoUpperCaseDigits) {
    const struct {
        std::uint8_t answer;
        const char *expected;
    } cases[] = {{0x06, "06"}, {0x15, "15"}, {0xFF, "FF"}, {0x00, "00"}, {0x0A, "0A"}};
    for (const auto &c : cases) {
        pty.write({c.answer}); // already queued: the probe reads it at once
        ASSERT_TRUE(pty.waitQueuedForSlave(1));
        EXPECT_EQ(tarvel::Zapros(port), c.expected);
        EXPECT_EQ(pty.read(1000), std::vector<std::uint8_t>{0x05}) << "one ENQ, no more";
    }
}

TEST_F(ProbeOverPty, SilenceGivesZeroAfterALittleOverTheInputTimeout) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tarvel::Zapros(port), "00");
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                  std::chrono::steady_clock::now() - start)
                  .count();
    // No time-outs are set in this fixture, so the port's own defaults apply; the lower bound
    // shows that the probe did wait.
    EXPECT_GE(ms, 200);
    EXPECT_LT(ms, 1000);
}

TEST_F(ProbeOverPty, AStrayQueuedByteIsTakenAsTheAnswerAndTheRealOneWaits) {
    pty.write({0x41, 0x06});
    ASSERT_TRUE(pty.waitQueuedForSlave(2));
    // The probe takes the oldest queued byte and leaves 0x06 for the next read, so the queue is
    // not flushed before sending.
    EXPECT_EQ(tarvel::Zapros(port), "41");
    std::uint8_t next = 0;
    ASSERT_TRUE(port.ReadByte(next));
    EXPECT_EQ(next, 0x06);
}

TEST(ProbeOnClosedPort, GivesZeroAtOnceAndSendsNothing) {
    PtyPair pty;
    // Left unconnected, so the probe must return without the silence wait: under 50 ms here,
    // against at least 200 ms above.
    TCommPortDriver port;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(tarvel::Zapros(port), "00");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
    EXPECT_TRUE(pty.read(50).empty());
}

} // namespace
