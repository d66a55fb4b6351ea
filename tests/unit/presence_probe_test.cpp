// The presence probe and the byte sender on the scripted port.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "link/control_bytes.h"
#include "link/presence_probe.h"
#include "link/send_bytes.h"
#include "support/scripted_port.h"

namespace tarvel {
namespace {

using test::kTimeout;
using test::ReadEvent;
using test::ScriptedPort;

TEST(PresenceProbe, StoresTheAnswerAsTwoUpperCaseDigits) {
    struct Case {
        std::vector<ReadEvent> script;
        std::string answer;
    };
    // A timeout and a script with nothing in it both read as "00", the same text as a real 0x00
    // reply, so the answer alone cannot tell silence from a zero byte.
    const Case cases[] = {
        {{ctl::ACK}, "06"}, {{ctl::NAK}, "15"}, {{0xFF}, "FF"}, {{0x0A}, "0A"},
        {{0x00}, "00"},     {{kTimeout}, "00"}, {{}, "00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("expecting " + c.answer);
        ScriptedPort port(c.script);
        EXPECT_EQ(Zapros(port), c.answer);
        EXPECT_EQ(port.sent, std::vector<std::uint8_t>{ctl::ENQ});
        // One read per probe, also after a timeout: the probe does not try again.
        EXPECT_EQ(port.reads, 1u);
    }
}

TEST(PresenceProbe, TakesOnlyTheFirstQueuedByte) {
    ScriptedPort port({0x33, ctl::ACK});
    EXPECT_EQ(Zapros(port), "33");
    EXPECT_EQ(port.reads, 1u);
    EXPECT_EQ(Zapros(port), "06"); // the second byte waited for the next read
}

TEST(SendBytes, SendsEveryByteInOrderEvenWhenSendsFail) {
    // The 0x00 in second place must not end the sending. The last byte is the checksum, 0x1E ^
    // 0x3F ^ 0x03 = 0x22.
    const std::array<std::uint8_t, 6> frame{0x02, 0x00, 0x1E, 0x3F, 0x03, 0x22};
    ScriptedPort port;
    // A failed send must not stop the loop: all six bytes are still offered to the port.
    port.sendSucceeds = false;
    sendBytes(port, frame);
    EXPECT_EQ(port.sent, std::vector<std::uint8_t>(frame.begin(), frame.end()));
    EXPECT_EQ(port.reads, 0u);
}

} // namespace
} // namespace tarvel
