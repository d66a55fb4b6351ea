// The network port over a scripted connection: what goes on the wire and when the connect stops
// waiting, with a Telnet server in the test that answers as told, and no sockets.
#include "exchanges/exchange_context.h"
#include "exchanges/guarded_port.h"
#include "exchanges/log/exchange_log.h"
#include "exchanges/log/recording_port.h"
#include "link/deadline.h"
#include "link/network_port.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace tarvel {
namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace telnet;

// What the server answers. An unanswered request is simply never answered.
struct ServerRules {
    bool answerSga = true;
    // The SET-CONTROL requests answered: none, the first (flow control) only, or all.
    enum class Control { None, FlowOnly, All } control = Control::All;
    // Send room: how many wire bytes the connection takes in all before it fails; -1 no limit.
    long room = -1;
};

// The server's side of the connection, shared with the test after the port took the socket.
struct Wire : TelnetSink {
    ServerRules rules;
    std::vector<Bytes> sends; // each send call's bytes, as the port made it
    Bytes incoming;           // what the server has said and the port not yet read
    Bytes received;           // the data bytes the server got
    int controlRequests = 0;  // SET-CONTROL requests seen
    long quietWaitMs = 0;     // how long the port asked to wait for a server with nothing to say
    TelnetReader reader;

    bool telnet = true; // false: a raw TCP server, whose every byte is data

    void take(std::span<const std::uint8_t> bytes) {
        if (telnet)
            reader.feed(bytes, *this);
        else
            received.insert(received.end(), bytes.begin(), bytes.end());
    }
    void data(std::uint8_t byte) override { received.push_back(byte); }
    void command(Command c) override {
        if (c.kind == Command::Kind::Negotiation) {
            if (c.option == kSuppressGoAhead && !rules.answerSga) return;
            const std::uint8_t yes = c.verb == WILL ? DO : c.verb == DO ? WILL : 0;
            if (yes) incoming.insert(incoming.end(), {IAC, yes, c.option});
            return;
        }
        if (c.option != kComPortOption || c.payload.empty()) return;
        if (c.payload[0] == rfc2217::kSetControl) {
            const int index = controlRequests++;
            if (rules.control == ServerRules::Control::None) return;
            if (rules.control == ServerRules::Control::FlowOnly && index > 0) return;
        }
        Bytes answer = c.payload;
        answer[0] = static_cast<std::uint8_t>(answer[0] + rfc2217::kServerOffset);
        appendSubnegotiation(incoming, kComPortOption, answer);
    }
};

class ScriptedSocket : public NetSocket {
public:
    explicit ScriptedSocket(std::shared_ptr<Wire> wire) : wire_(std::move(wire)) {}

    long send(std::span<const std::uint8_t> bytes) override {
        long taken = static_cast<long>(bytes.size());
        if (wire_->rules.room >= 0) {
            if (wire_->rules.room == 0) return -1;
            taken = std::min(taken, wire_->rules.room);
            wire_->rules.room -= taken;
        }
        const auto part = bytes.first(static_cast<std::size_t>(taken));
        wire_->sends.emplace_back(part.begin(), part.end());
        wire_->take(part);
        return taken;
    }
    long receive(std::span<std::uint8_t> buffer) override {
        const std::size_t n = std::min(buffer.size(), wire_->incoming.size());
        std::copy_n(wire_->incoming.begin(), n, buffer.begin());
        wire_->incoming.erase(wire_->incoming.begin(), wire_->incoming.begin() + n);
        return static_cast<long>(n);
    }
    Wake wait(bool writing, int ms, const StopSignal *) override {
        if (writing || !wire_->incoming.empty()) return Wake::Ready;
        // A server with nothing to say: the wait lasts its whole time, as on a real socket.
        wire_->quietWaitMs += ms;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return Wake::Quiet;
    }
    std::string peerAddress() const override { return "192.0.2.7:4001"; }

private:
    std::shared_ptr<Wire> wire_;
};

struct Scripted {
    std::shared_ptr<Wire> wire = std::make_shared<Wire>();
    NetworkPort port{[wire = wire](const std::string &, const std::string &, const Deadline &,
                                   const StopSignal *) {
        SocketOpening opened;
        opened.socket = std::make_unique<ScriptedSocket>(wire);
        return opened;
    }};

    explicit Scripted(const std::string &name, ServerRules rules = {}) {
        wire->rules = rules;
        wire->telnet = name.starts_with("rfc2217://");
        port.setPortName(name);
        port.setBaudRateValue(9600);
    }
    std::size_t notesContaining(const std::string &text) const {
        std::size_t found = 0;
        for (const PortNote &note : port.openNotes())
            found += note.text.find(text) != std::string::npos;
        return found;
    }
};

// A frame leaves in one send, 0xFF doubled over Telnet, and the count of bytes sent is the
// frame's, not the wire's.
TEST(NetworkPortWire, AFrameLeavesInOneSend) {
    const Bytes frame{0x02, 0x06, 0xFF, 0x3F, 0x03, 0xC6};
    for (const bool telnet : {false, true}) {
        SCOPED_TRACE(telnet ? "rfc2217" : "tcp");
        Scripted s(telnet ? "rfc2217://till:4001" : "tcp://till:4001");
        ASSERT_TRUE(s.port.Connect());
        const std::size_t before = s.wire->sends.size();
        EXPECT_EQ(s.port.SendBytes(frame), frame.size());
        ASSERT_EQ(s.wire->sends.size(), before + 1);
        Bytes onWire = frame;
        if (telnet) onWire.insert(onWire.begin() + 3, 0xFF);
        EXPECT_EQ(s.wire->sends.back(), onWire);
        EXPECT_EQ(s.wire->received, frame);
    }
}

// Through the recorder and the exchange's guard too: nothing in between splits the frame.
TEST(NetworkPortWire, TheExchangesFrameIsOneSendThroughTheRecorder) {
    Scripted s("rfc2217://till:4001");
    ExchangeLog log;
    RecordingPort recorded(s.port, log);
    ASSERT_TRUE(recorded.Connect());
    const ExchangeContext context;
    GuardedPort guarded(recorded, context);
    const std::size_t before = s.wire->sends.size();
    const Bytes frame{0x02, 0x06, 0x30, 0x45, 0x03, 0x76};
    EXPECT_TRUE(guarded.sendFrame(frame));
    ASSERT_EQ(s.wire->sends.size(), before + 1);
    EXPECT_EQ(s.wire->sends.back(), frame);
}

// A connection that fails part-way through a frame: the bytes counted are those whose whole
// wire form went, and the port is closed, since the stream is out of step.
TEST(NetworkPortWire, AFrameCutShortCountsOnlyWholeBytesAndCloses) {
    struct Case {
        long room; // wire bytes taken of {02 FF FF 03}
        std::size_t counted;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}}) {
        SCOPED_TRACE(c.room);
        Scripted s("rfc2217://till:4001");
        ASSERT_TRUE(s.port.Connect());
        s.wire->rules.room = c.room;
        EXPECT_EQ(s.port.SendBytes(Bytes{0x02, 0xFF, 0x03}), c.counted);
        EXPECT_FALSE(s.port.Connected());
    }
}

// The connect waits for answers the server gives, and no longer for those it never gives: a
// server that answers none of the SET-CONTROL requests costs no wait at all, one that answers
// some costs at most as long as its answers to the line took, far under kControlAnswerWaitMs.
TEST(NetworkPortNegotiation, AnswersNeverGivenAreNotWaitedFor) {
    struct Case {
        const char *name;
        ServerRules rules;
        std::size_t unanswered; // notes of requests gone without
    };
    const Case cases[] = {
        {"everything answered", {}, 0},
        {"no SET-CONTROL answered", {.control = ServerRules::Control::None}, 3},
        {"SGA never answered", {.answerSga = false, .control = ServerRules::Control::None}, 3},
        {"only flow control answered", {.control = ServerRules::Control::FlowOnly}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scripted s("rfc2217://till:4001", c.rules);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(s.port.Connect());
        const long elapsedMs = static_cast<long>(
            std::chrono::ceil<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count());
        EXPECT_EQ(s.wire->controlRequests, 3);
        EXPECT_EQ(s.notesContaining("без ответа за"), c.unanswered);
        EXPECT_EQ(s.notesContaining("SET-BAUDRATE 9600 — подтверждено"), 1u);
        // The wait for late answers is no longer than the rest of the connect took (the
        // server's answers to the line), however slow the machine; a fixed wait would be
        // kControlAnswerWaitMs every time.
        EXPECT_LE(s.wire->quietWaitMs, elapsedMs - s.wire->quietWaitMs + 1);
        if (c.rules.control == ServerRules::Control::None && c.rules.answerSga) {
            EXPECT_EQ(s.wire->quietWaitMs, 0);
        }
    }
}

// What the server has said before the line was set predates the purge and is not read as the
// register's; what it says after is.
TEST(NetworkPortNegotiation, DataBeforeThePurgeIsDroppedAndAfterItRead) {
    Scripted s("rfc2217://till:4001");
    s.wire->incoming = {0x15};
    ASSERT_TRUE(s.port.Connect());
    s.wire->incoming = {0x06};
    std::uint8_t byte = 0;
    ASSERT_TRUE(s.port.ReadByte(byte));
    EXPECT_EQ(byte, 0x06);
    EXPECT_EQ(s.port.devicePath(), "192.0.2.7:4001");
    s.port.Disconnect();
    EXPECT_EQ(s.port.devicePath(), "");
}

} // namespace
} // namespace tarvel
