// The simulator hears the tool only at the register's line settings, read from the terminal
// itself whenever a byte arrives.
#include "sim/tool_side.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <functional>

namespace tarvel::testing {
namespace {

struct GateCase {
    const char *what;
    std::function<void(termios &)> spoil;
};

void PrintTo(const GateCase &c, std::ostream *out) {
    *out << c.what;
}

class SimLineGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(SimLineGate, SilentUntilTheLineIsSetRight) {
    SimProcess sim({"--speed", "115200"});
    ToolSide tool(sim.portPath());
    termios right = tool.settings();
    termios wrong = right;
    GetParam().spoil(wrong);
    tool.apply(wrong);
    tool.send(ENQ);
    EXPECT_TRUE(tool.readUntilQuiet(300).empty());

    tool.apply(right);
    tool.send(ENQ);
    EXPECT_EQ(tool.read(1), Bytes{ACK});
    // The unheard probe went past the register: only the second one counts as a probe.
    EXPECT_EQ(sim.bytesReceived(), (Bytes{ENQ, ENQ}));
}

// Parity and seven data bits are left out: a Linux pseudo-terminal refuses them, so the tool
// cannot leave the line that way.
INSTANTIATE_TEST_SUITE_P(
    Settings, SimLineGate,
    ::testing::Values(GateCase{"slowerSpeed", [](termios &t) { cfsetspeed(&t, B9600); }},
                      GateCase{"twoStopBits", [](termios &t) { t.c_cflag |= CSTOPB; }},
                      GateCase{"lineEditing", [](termios &t) { t.c_lflag |= ICANON; }},
                      GateCase{"echo", [](termios &t) { t.c_lflag |= ECHO; }},
                      GateCase{"signals", [](termios &t) { t.c_lflag |= ISIG; }},
                      GateCase{"outputProcessing", [](termios &t) { t.c_oflag |= OPOST; }},
                      GateCase{"xonXoff", [](termios &t) { t.c_iflag |= IXON | IXOFF; }},
                      GateCase{"crToNl", [](termios &t) { t.c_iflag |= ICRNL; }},
                      GateCase{"nlToCr", [](termios &t) { t.c_iflag |= INLCR; }},
                      GateCase{"ignoreCr", [](termios &t) { t.c_iflag |= IGNCR; }}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(SimLineSpeed, AnswersAtTheSpeedItWasGiven) {
    SimProcess sim({"--speed", "9600"});
    ToolSide tool(sim.portPath(), B115200);
    tool.send(ENQ);
    EXPECT_TRUE(tool.readUntilQuiet(300).empty());
    ToolSide slower(sim.portPath(), B9600);
    slower.send(ENQ);
    EXPECT_EQ(slower.read(1), Bytes{ACK});
}

TEST(SimLineSpeed, SettingsOutliveTheToolsClose) {
    // The register's own hold on the terminal must not put the line back to its own settings:
    // a port opened again without setting anything keeps what the tool set before.
    SimProcess sim({"--speed", "2400"});
    { ToolSide first(sim.portPath(), B2400); }
    int fd = open(sim.portPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios kept{};
    tcgetattr(fd, &kept);
    EXPECT_EQ(cfgetospeed(&kept), static_cast<speed_t>(B2400));
    std::uint8_t enq = ENQ;
    ASSERT_EQ(write(fd, &enq, 1), 1);
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 2000), 1);
    std::uint8_t answer = 0;
    EXPECT_EQ(read(fd, &answer, 1), 1);
    EXPECT_EQ(answer, ACK);
    close(fd);
}

} // namespace
} // namespace tarvel::testing
