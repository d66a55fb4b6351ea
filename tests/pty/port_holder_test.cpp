// The port a front end holds and the factory behind it: makePort's table picks the port kind by
// the name's scheme, and the holder makes a fresh port for each name it connects to.
#include "link/port_factory.h"
#include "link/port_holder.h"
#include "support/pty_pair.h"

#include <gtest/gtest.h>

namespace tarvel {
namespace {

// The kinds are told apart by how each refuses a name it cannot open, so no socket or device is
// touched.
TEST(PortFactory, TheSchemePicksThePortKindInAnyCaseAndTheRestAreSerialDevices) {
    using Kind = PortOpenFailure::Kind;
    struct Case {
        const char *name;
        Kind refusal; // BadAddress: a network port; NoSuchPort: a serial device
    };
    const Case cases[] = {
        {"tcp://till:99999", Kind::BadAddress},
        {"rfc2217://till", Kind::BadAddress},
        {"TCP://till:0", Kind::BadAddress},
        {"Rfc2217://:4000", Kind::BadAddress},
        {"COM3", Kind::NoSuchPort},
        {"tcp:/till:4000", Kind::NoSuchPort},
        {"telnet://till:4000", Kind::NoSuchPort},
        {"xtcp://till:4000", Kind::NoSuchPort},
    };
    // An empty port folder: no serial device exists.
    PortNameContext none;
    none.portDir = ::testing::TempDir() + "/no-ports-here";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<SerialPort> port = makePort(c.name, none);
        ASSERT_TRUE(port);
        port->setPortName(c.name);
        EXPECT_FALSE(port->Connect());
        EXPECT_EQ(port->lastOpenFailure().kind, c.refusal);
        EXPECT_FALSE(port->Connected());
        EXPECT_EQ(port->devicePath(), "");
    }
}

std::vector<std::uint8_t> readFromPort(const testing::PtyPair &pty, std::size_t count) {
    std::vector<std::uint8_t> got;
    for (int tries = 0; tries < 50 && got.size() < count; ++tries) {
        const std::vector<std::uint8_t> more = pty.read(100);
        got.insert(got.end(), more.begin(), more.end());
    }
    return got;
}

// One holder through a run: a device, a name that does not open, another device. Each connect
// gets the port made for its name; what the holder keeps (speed, failure) outlives the port.
TEST(PortHolder, EachConnectOpensThePortMadeForItsName) {
    testing::PtyPair first, second;
    PortHolder holder{PortNameContext{}};
    holder.setBaudRateValue(4800);
    holder.setPortName(first.slavePath());
    ASSERT_TRUE(holder.Connect());
    ASSERT_NE(holder.port(), nullptr);
    EXPECT_EQ(holder.devicePath(), first.slavePath());
    termios tio = first.slaveSettings();
    EXPECT_EQ(cfgetospeed(&tio), B4800);
    holder.setBaudRateValue(9600);
    tio = first.slaveSettings();
    EXPECT_EQ(cfgetospeed(&tio), B9600);

    // While open, a new name waits for the next connect.
    holder.setPortName(second.slavePath());
    EXPECT_EQ(holder.portName(), first.slavePath());
    const std::vector<std::uint8_t> frame{0x02, 0x06, 0x30, 0x3F, 0x03, 0x0A};
    EXPECT_EQ(holder.SendBytes(frame), frame.size());
    EXPECT_EQ(readFromPort(first, frame.size()), frame);
    first.write({0x41, 0x42});
    ASSERT_TRUE(first.waitQueuedForSlave(2));
    EXPECT_EQ(holder.drainIdle(), 2u);
    EXPECT_FALSE(holder.readingMarkRaised());

    holder.Disconnect();
    EXPECT_FALSE(holder.Connected());
    EXPECT_EQ(holder.port(), nullptr);
    EXPECT_EQ(holder.devicePath(), "");
    std::uint8_t byte = 0x11;
    EXPECT_FALSE(holder.ReadByte(byte));
    EXPECT_FALSE(holder.SendByte(0x05));
    EXPECT_EQ(holder.drainIdle(), 0u);

    holder.setPortName("tcp://till:99999");
    EXPECT_FALSE(holder.Connect());
    EXPECT_EQ(holder.lastOpenFailure().kind, PortOpenFailure::Kind::BadAddress);
    EXPECT_EQ(holder.port(), nullptr);

    holder.setPortName(second.slavePath());
    ASSERT_TRUE(holder.Connect());
    EXPECT_EQ(holder.lastOpenFailure().kind, PortOpenFailure::Kind::None);
    EXPECT_EQ(holder.devicePath(), second.slavePath());
    tio = second.slaveSettings();
    EXPECT_EQ(cfgetospeed(&tio), B9600);
}

} // namespace
} // namespace tarvel
