// Ports on a network serial server: whole exchanges through Debian's ser2net in front of
// tarvel-sim (raw TCP and RFC 2217), and a fake server for what ser2net will not do on demand.
#include "exchanges/connect_exchange.h"
#include "exchanges/log/exchange_log.h"
#include "exchanges/log/recording_port.h"
#include "exchanges/print_job.h"
#include "exchanges/short_command.h"
#include "link/network_port.h"
#include "link/port_failure_text.h"
#include "link/port_holder.h"
#include "link/stop_signal.h"
#include "printing/line_markup.h"
#include "printing/utf8_text.h"
#include "support/fake_port_server.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>
#include <sys/socket.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace tarvel {
namespace {

using testing::FakePortServer;
using testing::FakeServerScript;
using testing::Ser2netProcess;
using testing::SimProcess;
using Clock = std::chrono::steady_clock;

// 0xFF, Telnet's IAC, goes out in every frame: through RFC 2217 it must travel doubled.
constexpr std::uint8_t kPassword = 0xFF;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The same operator's session on any port: connect, status, mode, three sample lines.
struct Session {
    ConnectResult connect;
    ShortCommandResult mode;
    PrintJobResult print;
};

Session runSession(SerialPort &port, const std::string &name) {
    Session s;
    ExchangeContext context;
    s.connect = runConnect(port, {name, 115200, "115200", kPassword}, context);
    s.mode = runModeQuery(port, kPassword, context);
    const std::vector<MarkedLine> lines{markupLine(utf8ToCp1251("ТАРВЕЛ я")),
                                        markupLine(utf8ToCp1251("!Итого")),
                                        markupLine(utf8ToCp1251("?Спасибо"))};
    s.print = runPrintJob(port, lines, kPassword, context);
    port.Disconnect();
    return s;
}

struct LogLines : LogSink {
    std::vector<std::string> lines;
    void write(const LogLine &line) override { lines.push_back(line.text); }
};

class Ser2netTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Ser2netProcess::available()) GTEST_SKIP() << "ser2net is not installed";
    }
};

// Raw TCP and RFC 2217 carry the very bytes a local port does, each way. Over RFC 2217 ser2net
// opens the line at 9600 with even parity and seven bits: the simulator answers only because
// the tool set 115200 8N1 from afar.
TEST_F(Ser2netTest, ConnectStatusModeAndPrintAreByteExactThroughBothAccepters) {
    SimProcess reference;
    PortHolder local;
    local.setPortNameContext({});
    const Session expected = runSession(local, reference.portPath());
    ASSERT_EQ(expected.connect.probeAnswer, "06");

    for (const bool telnet : {false, true}) {
        SCOPED_TRACE(telnet ? "rfc2217" : "tcp");
        SimProcess sim;
        Ser2netProcess server(sim.portPath());
        PortHolder port;
        port.setPortNameContext({});
        ExchangeLog log;
        LogLines logged;
        log.attach(logged);
        RecordingPort recorded(port, log);
        const std::string url = telnet ? server.telnetUrl() : server.rawUrl();
        const Session got = runSession(recorded, url);
        log.detach(logged);

        EXPECT_TRUE(got.connect.opened) << portFailureText(got.connect.openFailure, url, 115200);
        EXPECT_EQ(got.connect.panel1, "ФР готов к работе.Скорость - 115200");
        ASSERT_TRUE(got.connect.status);
        EXPECT_EQ(got.connect.status->memoLines, expected.connect.status->memoLines);
        EXPECT_EQ(got.mode.replyHex, expected.mode.replyHex);
        ASSERT_EQ(got.print.lines.size(), 3u);
        for (const PrintedLine &line : got.print.lines)
            EXPECT_EQ(line.resultReport, "00-Ошибок нет");
        EXPECT_EQ(sim.bytesReceived(), reference.bytesReceived());
        EXPECT_EQ(sim.bytesSent(), reference.bytesSent());
        EXPECT_EQ(sim.tapeLines(), reference.tapeLines());

        // The log names the server; over RFC 2217 one line per option.
        const std::string joined = [&] {
            std::string all;
            for (const std::string &line : logged.lines)
                all += line + "\n";
            return all;
        }();
        EXPECT_NE(joined.find("сеть: " + url + " — соединение с 127.0.0.1:"), std::string::npos)
            << joined;
        for (const char *option :
             {"BINARY — принят в обе стороны", "COM-PORT-OPTION — принят",
              "SET-BAUDRATE 115200 — подтверждено", "SET-DATASIZE 8 — подтверждено",
              "SET-PARITY NONE — подтверждено", "SET-STOPSIZE 1 — подтверждено",
              "PURGE-DATA BOTH — подтверждено"})
            EXPECT_EQ(joined.find(std::string("RFC 2217: ") + option) != std::string::npos, telnet)
                << option << "\n"
                << joined;
        // The port's notice: only a raw stream cannot set the speed.
        EXPECT_EQ(got.connect.openFailure.notice.empty(), telnet);
    }
}

TEST_F(Ser2netTest, AWrongSpeedSetFromAfarGetsNoAnswerAsOnAWire) {
    SimProcess sim;
    Ser2netProcess server(sim.portPath());
    PortHolder port;
    port.setPortNameContext({});
    ExchangeContext context;
    context.timings.inputMs = 60;
    port.setTimings(context.timings);
    const ConnectResult result =
        runConnect(port, {server.telnetUrl(), 9600, "9600", kPassword}, context);
    EXPECT_TRUE(result.opened);
    EXPECT_EQ(result.probeAnswer, "00");
    EXPECT_EQ(result.panel1, "Нет связи");
    EXPECT_TRUE(sim.bytesSent().empty());
}

// ser2net killed while the tool waits for the register's reply: the exchange ends at once with
// no link, the port is closed, and the next connect reaches the register again.
TEST_F(Ser2netTest, AServerStoppedMidExchangeGivesNoLinkAndTheNextConnectWorks) {
    for (const bool telnet : {false, true}) {
        SCOPED_TRACE(telnet ? "rfc2217" : "tcp");
        // The register takes the first command frame and never answers it.
        SimProcess sim({"--fault", "silent-after-frame@1"});
        Ser2netProcess server(sim.portPath());
        PortHolder port;
        port.setPortNameContext({});
        const std::string url = telnet ? server.telnetUrl() : server.rawUrl();
        ExchangeContext context;
        context.timings.inputMs = 5000; // only the hang-up can end the wait early
        port.setTimings(context.timings);
        port.setPortName(url);
        port.setBaudRateValue(115200);
        ASSERT_TRUE(port.Connect());
        const std::size_t before = sim.bytesReceived().size();
        ShortCommandResult result;
        Clock::time_point killedAt;
        std::thread killer([&] {
            // Once the command frame is through, the tool waits for the register's answer.
            SimProcess::waitUntil([&] { return sim.bytesReceived().size() >= before + 6; });
            killedAt = Clock::now();
            server.stop();
        });
        result = runStatusQuery(port, kPassword, context);
        const auto ended = Clock::now();
        killer.join();
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended - killedAt).count(),
                  2000);
        EXPECT_TRUE(result.replyHex.empty());
        EXPECT_FALSE(port.Connected());

        server.start();
        ExchangeContext normal;
        normal.timings.inputMs = 5000;
        const ConnectResult again = runConnect(port, {url, 115200, "115200", kPassword}, normal);
        EXPECT_TRUE(again.opened);
        EXPECT_EQ(again.probeAnswer, "06");
        port.Disconnect();
    }
}

// The fake server's tests: one connect each, its outcome checked.
struct Opened {
    bool ok;
    PortOpenFailure failure;
    std::vector<PortNote> notes;
    long long ms;
};

Opened connectTo(PortHolder &port, const std::string &url, const StopSignal *stop = nullptr) {
    port.setPortNameContext({});
    port.setPortName(url);
    port.setBaudRateValue(115200);
    port.setStopSignal(stop);
    const auto start = Clock::now();
    const bool ok = port.Connect();
    return {ok, port.lastOpenFailure(), port.openNotes(), msSince(start)};
}

TEST(NetworkPortFaults, ARefusedSpeedFailsTheConnectWithItsReason) {
    FakeServerScript script;
    script.speedAnswer = 9600;
    FakePortServer server(script);
    PortHolder port;
    const Opened got = connectTo(port, server.url());
    EXPECT_FALSE(got.ok);
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(got.failure.kind, PortOpenFailure::Kind::LineRefused);
    EXPECT_EQ(portFailureText(got.failure, server.url(), 115200),
              "Сервер портов " + server.url() +
                  " не установил линию 115200 8N1: SET-BAUDRATE 115200, ответ сервера 9600");
}

TEST(NetworkPortFaults, RequestsNeverAnsweredAreWaitedForBrieflyThenGoneWithout) {
    FakeServerScript script;
    script.answerRequests = false;
    FakePortServer server(script);
    PortHolder port;
    const Opened got = connectTo(port, server.url());
    EXPECT_TRUE(got.ok);
    EXPECT_GE(got.ms, NetworkPort::kLineAnswerWaitMs);
    EXPECT_LT(got.ms, NetworkPort::kConnectTimeoutMs);
    int unanswered = 0;
    for (const PortNote &note : got.notes)
        if (note.text.find("без ответа за") != std::string::npos) ++unanswered;
    EXPECT_EQ(unanswered, 8);
}

TEST(NetworkPortFaults, AServerWithoutComPortOptionIsNoRfc2217Server) {
    FakeServerScript script;
    script.agreeOptions = false;
    FakePortServer server(script);
    PortHolder port;
    const Opened got = connectTo(port, server.url());
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.failure.kind, PortOpenFailure::Kind::NotRfc2217);
    EXPECT_EQ(got.failure.systemText, "COM-PORT-OPTION отклонён");
}

// 0xFF is data like any other byte: doubled on the Telnet wire each way, single on a raw one.
TEST(NetworkPortFaults, Bytes0xFFPassBothWays) {
    for (const bool telnet : {true, false}) {
        SCOPED_TRACE(telnet ? "rfc2217" : "tcp");
        FakeServerScript script;
        script.telnet = telnet;
        script.replyToFirstData = telnet ? std::vector<std::uint8_t>{0xFF, 0xFF, 0x41, 0xFF, 0xFF}
                                         : std::vector<std::uint8_t>{0xFF, 0x41, 0xFF};
        FakePortServer server(script);
        PortHolder port;
        ASSERT_TRUE(connectTo(port, server.url()).ok);
        for (std::uint8_t byte : {0xFF, 0x05, 0xFF})
            ASSERT_TRUE(port.SendByte(byte));
        std::vector<std::uint8_t> read;
        std::uint8_t byte = 0;
        while (read.size() < 3 && port.ReadByte(byte))
            read.push_back(byte);
        EXPECT_EQ(read, (std::vector<std::uint8_t>{0xFF, 0x41, 0xFF}));
        ASSERT_TRUE(SimProcess::waitUntil([&] { return server.data().size() >= 3; }));
        EXPECT_EQ(server.data(), (std::vector<std::uint8_t>{0xFF, 0x05, 0xFF}));
        // Nothing but the data follows the negotiation on the wire.
        const std::vector<std::uint8_t> wire = server.wire();
        const std::vector<std::uint8_t> onWire =
            telnet ? std::vector<std::uint8_t>{0xFF, 0xFF, 0x05, 0xFF, 0xFF}
                   : std::vector<std::uint8_t>{0xFF, 0x05, 0xFF};
        ASSERT_GE(wire.size(), onWire.size());
        EXPECT_EQ(std::vector<std::uint8_t>(wire.end() - onWire.size(), wire.end()), onWire);
    }
}

TEST(NetworkPortFaults, RefusedResetAndUnknownHostSayWhyInTheToolsOwnWords) {
    FakeServerScript hangUp;
    hangUp.hangUpAtOnce = true;
    FakePortServer closing(hangUp);
    const std::string nobody = "tcp://127.0.0.1:" + std::to_string(testing::freeLoopbackPort());
    struct Case {
        std::string url;
        PortOpenFailure::Kind kind;
        std::vector<std::string> systemTexts; // one of these, whatever the machine's language;
                                              // empty: any
    };
    const Case cases[] = {
        {nobody, PortOpenFailure::Kind::ConnectionRefused, {"в соединении отказано"}},
        // Closed at once: whether our first bytes met the close or a reset depends on timing.
        {closing.url(),
         PortOpenFailure::Kind::ConnectionReset,
         {"сервер закрыл соединение", "соединение сброшено"}},
        {"rfc2217://no-such-till.invalid:2217", PortOpenFailure::Kind::HostNotFound, {}},
        {"tcp://till:99999", PortOpenFailure::Kind::BadAddress, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        PortHolder port;
        const Opened got = connectTo(port, c.url);
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.failure.kind, c.kind);
        if (!c.systemTexts.empty()) {
            EXPECT_NE(std::find(c.systemTexts.begin(), c.systemTexts.end(), got.failure.systemText),
                      c.systemTexts.end())
                << got.failure.systemText;
        }
        EXPECT_TRUE(isUnreachableNetworkPort(got.failure.kind) ||
                    c.kind == PortOpenFailure::Kind::BadAddress);
        EXPECT_FALSE(portFailureText(got.failure, c.url, 115200).empty());
    }
}

// A listening socket whose accept queue is full drops further connection requests, so a
// connect to it hangs as one to a dead host would.
class FullListener {
public:
    FullListener() {
        listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        bind(listen_, reinterpret_cast<sockaddr *>(&address), sizeof address);
        listen(listen_, 0);
        getsockname(listen_, reinterpret_cast<sockaddr *>(&address), &size);
        port_ = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
            fillers_.push_back(fd);
        }
    }
    ~FullListener() {
        for (int fd : fillers_)
            close(fd);
        close(listen_);
    }
    std::string url() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

private:
    int listen_ = -1;
    int port_ = 0;
    std::vector<int> fillers_;
};

TEST(NetworkPortFaults, AHangingConnectWakesAtOnceOnStop) {
    FullListener full;
    FakeServerScript script;
    script.silent = true; // takes the connection, never negotiates
    FakePortServer silent(script);
    for (const std::string &url : {full.url(), silent.url()}) {
        SCOPED_TRACE(url);
        StopSignal stop;
        PortHolder port;
        Clock::time_point stoppedAt;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stoppedAt = Clock::now();
            stop.request();
        });
        const Opened got = connectTo(port, url, &stop);
        const auto woke = Clock::now();
        stopper.join();
        EXPECT_FALSE(got.ok);
        EXPECT_EQ(got.failure.kind, PortOpenFailure::Kind::Stopped);
        EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(woke - stoppedAt).count(),
                  500);
    }
}

// The one real-time test of the connect time-out.
TEST(NetworkPortFaults, AConnectNobodyAnswersTimesOutAfterThreeSeconds) {
    FullListener full;
    PortHolder port;
    const Opened got = connectTo(port, full.url());
    EXPECT_FALSE(got.ok);
    EXPECT_EQ(got.failure.kind, PortOpenFailure::Kind::TimedOut);
    EXPECT_GE(got.ms, NetworkPort::kConnectTimeoutMs - 10);
    EXPECT_LT(got.ms, NetworkPort::kConnectTimeoutMs + 2000);
}

} // namespace
} // namespace tarvel
