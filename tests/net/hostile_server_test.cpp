// Network serial servers that attack the client: one that floods data while the connection is
// still being negotiated, one that never negotiates while the operator stops the run, and one
// that echoes every frame back with the password in it.
#include "cli/cli_process.h"
#include "cli/exit_status.h"
#include "link/com_port_option.h"
#include "link/network_port.h"
#include "link/telnet_stream.h"
#include "support/loopback_server.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace tarvel {
namespace {

using Clock = std::chrono::steady_clock;
using testing::CliProcess;
using testing::CliResult;
using testing::LoopbackServer;

// ---- A flood while the connection is negotiated ----------------------------------------------

// Answers the client's Telnet options and COM-PORT-OPTION requests as a good server would, but
// only after flooding `floodBytes` data bytes as fast as the client takes them (and, when
// `answers` is false, floods for ever and answers nothing; when `floodsAfterwards`, floods for
// ever between its answers); counts the bytes it flooded.
struct FloodingServer : private telnet::TelnetSink {
    bool answers = true;
    bool floodsAfterwards = false;
    // Enough to be seen; little enough that the client reads it well within its deadline.
    std::uint64_t floodBytes = 1 << 20;
    std::atomic<std::uint64_t> flooded{0};

    void serve(int fd, int wake) {
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        const std::vector<std::uint8_t> flood(64 * 1024, 'A');
        telnet::TelnetReader reader;
        pending_.clear();
        for (;;) {
            pollfd p[2] = {{fd, POLLIN | POLLOUT, 0}, {wake, POLLIN, 0}};
            if (poll(p, 2, 1000) < 0) continue;
            if (p[1].revents) return;
            if (p[0].revents & POLLIN) {
                std::uint8_t buffer[4096];
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n == 0 || (n < 0 && errno != EAGAIN)) return;
                if (n > 0) reader.feed(std::span(buffer, static_cast<std::size_t>(n)), *this);
            }
            if (!(p[0].revents & POLLOUT)) {
                if (p[0].revents & (POLLHUP | POLLERR)) return;
                continue;
            }
            const bool answering = answers && flooded.load() >= floodBytes;
            if (answering && !pending_.empty()) {
                const ssize_t n = send(fd, pending_.data(), pending_.size(), MSG_NOSIGNAL);
                if (n < 0 && errno != EAGAIN) return;
                if (n > 0) pending_.erase(pending_.begin(), pending_.begin() + n);
                continue;
            }
            if (answering && !floodsAfterwards) continue; // set up: the flood is over
            const ssize_t n = send(fd, flood.data(), flood.size(), MSG_NOSIGNAL);
            if (n < 0 && errno != EAGAIN) return;
            if (n > 0) flooded += static_cast<std::uint64_t>(n);
        }
    }

private:
    void data(std::uint8_t) override {}
    void command(telnet::Command c) override {
        using namespace telnet;
        if (c.kind == Command::Kind::Negotiation) {
            if (c.verb == WILL) pending_.insert(pending_.end(), {IAC, DO, c.option});
            if (c.verb == DO) pending_.insert(pending_.end(), {IAC, WILL, c.option});
            return;
        }
        if (c.option != kComPortOption || c.payload.empty()) return;
        std::vector<std::uint8_t> answer = c.payload;
        answer[0] = static_cast<std::uint8_t>(answer[0] + rfc2217::kServerOffset);
        appendSubnegotiation(pending_, kComPortOption, answer);
    }
    std::vector<std::uint8_t> pending_;
};

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct FloodCase {
    const char *name;
    bool answers;
    bool connects;
};

class NegotiationFlood : public ::testing::TestWithParam<FloodCase> {};

// A server that floods data during the negotiation is read from, not buffered: the client's
// memory stays where it was, and the connect ends as the server's answers say.
TEST_P(NegotiationFlood, DataBeforeTheLineIsSetUpIsNotBuffered) {
    const FloodCase &c = GetParam();
    FloodingServer flooding;
    flooding.answers = c.answers;
    LoopbackServer server([&](int fd, int wake) { flooding.serve(fd, wake); });
    NetworkPort port;
    port.setPortName("rfc2217://" + server.address());
    port.setBaudRateValue(9600);
    const long before = peakKilobytes();
    const bool connected = port.Connect();
    const long grownKb = peakKilobytes() - before;
    port.Disconnect();
    EXPECT_EQ(connected, c.connects) << static_cast<int>(port.lastOpenFailure().kind);
    if (!c.connects) {
        EXPECT_EQ(port.lastOpenFailure().kind, PortOpenFailure::Kind::NotRfc2217);
    }
    const std::uint64_t floodedMb = flooding.flooded.load() >> 20;
    // Buffered, every byte that came would show here (the flood is as fast as the client
    // reads: megabytes within the connect's three seconds).
    EXPECT_LT(grownKb, 3 * 1024) << "the client grew by " << grownKb << " kB while " << floodedMb
                                 << " MB came";
    RecordProperty("flooded_mb", static_cast<int>(floodedMb));
    RecordProperty("grown_kb", static_cast<int>(grownKb));
}

INSTANTIATE_TEST_SUITE_P(Servers, NegotiationFlood,
                         ::testing::Values(FloodCase{"answersAfterTheFlood", true, true},
                                           FloodCase{"neverAnswers", false, false}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- A stop while the server keeps the connect waiting --------------------------------------

// Takes the connection and never says a word, until the client goes or the test ends.
void neverNegotiate(int fd, int wake) {
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (poll(p, 2, -1) <= 0) continue;
        if (p[1].revents) return;
        char buffer[256];
        if (read(fd, buffer, sizeof buffer) <= 0) return;
    }
}

class HostileServerCli : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/tarvel-hostile-XXXXXX";
        root = mkdtemp(folder);
        std::ofstream(root + "/receipt.txt") << "Line one\r\n";
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::map<std::string, std::optional<std::string>> environment() const {
        return {{"XDG_CONFIG_HOME", root}, {"TARVEL_PORT_DIR", std::nullopt}};
    }

    std::string root;
};

struct StopCase {
    const char *name;
    const char *command;
    int signal; // sent once the server has the connection; 0: --timeout 1 instead
    int exitStatus;
};

class StopDuringConnect : public HostileServerCli,
                          public ::testing::WithParamInterface<StopCase> {};

// The server takes the connection and never negotiates: the connect would wait its three
// seconds out and then blame the server. Ctrl+C, SIGTERM and --timeout end it at once, with the
// "stopped" outcome and no word about the port.
TEST_P(StopDuringConnect, EndsTheConnectAtOnce) {
    const StopCase &c = GetParam();
    LoopbackServer server(neverNegotiate);
    std::vector<std::string> args = {"--port", "rfc2217://" + server.address(), "--json"};
    if (!c.signal) args.insert(args.end(), {"--timeout", "1"});
    args.push_back(c.command);
    if (std::string(c.command) == "print") args.push_back(root + "/receipt.txt");
    CliProcess cli(args, environment());
    // A --timeout may run out before a slow start reaches the server: then there is no
    // connect to end.
    const bool reached = server.awaitConnections(1, c.signal ? 20000 : 5000);
    ASSERT_TRUE(reached || !c.signal);
    const auto connected = Clock::now();
    if (c.signal) cli.signalGroup(c.signal);
    const CliResult result = cli.finish();
    const auto ended = Clock::now();
    // Three seconds is what the connect would have waited from the connection on; --timeout 1
    // counts from the start, before it.
    if (reached) {
        EXPECT_LT(ended - connected, std::chrono::milliseconds(c.signal ? 1500 : 2000));
    }
    EXPECT_EQ(result.status, c.exitStatus) << result.err;
    EXPECT_NE(result.out.find("\"stopped\":true"), std::string::npos) << result.out;
    EXPECT_EQ(result.err.find("RFC 2217"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("COM-PORT-OPTION"), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, StopDuringConnect,
    ::testing::Values(StopCase{"statusOnSigterm", "status", SIGTERM, 128 + SIGTERM},
                      StopCase{"modeOnCtrlC", "mode", SIGINT, 128 + SIGINT},
                      StopCase{"printOnCtrlC", "print", SIGINT, 128 + SIGINT},
                      StopCase{"printOnSigterm", "print", SIGTERM, 128 + SIGTERM},
                      StopCase{"statusOnTimeout", "status", 0, cli::kExitTimeout},
                      StopCase{"printOnTimeout", "print", 0, cli::kExitTimeout}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- A flood that never ends -----------------------------------------------------------------

class EndlessFlood : public HostileServerCli, public ::testing::WithParamInterface<const char *> {};

// A server that sends letters as fast as the client takes them, for ever (a 100 Mbit link is
// enough): letters are what a server's own words are made of, but a server's words are one short
// line, so the reader takes the flood for the line's noise and the run ends at once with no
// link, well within its --timeout, however long the flood would last.
TEST_P(EndlessFlood, TheRunEndsWhateverKeepsComing) {
    FloodingServer flooding;
    flooding.floodBytes = 0;
    flooding.floodsAfterwards = true;
    LoopbackServer server([&](int fd, int wake) { flooding.serve(fd, wake); });
    CliProcess cli({"--port", std::string(GetParam()) + "://" + server.address(), "--timeout", "5",
                    "--json", "status"},
                   environment());
    ASSERT_TRUE(server.awaitConnections(1, 20000));
    const auto connected = Clock::now();
    const CliResult result = cli.finish(20000);
    EXPECT_LT(Clock::now() - connected, std::chrono::seconds(8));
    EXPECT_EQ(result.status, cli::kExitNoLink) << result.err;
    EXPECT_NE(result.out.find("\"code\":\"no_link\""), std::string::npos) << result.out;
    RecordProperty("flooded_mb", static_cast<int>(flooding.flooded.load() >> 20));
}

INSTANTIATE_TEST_SUITE_P(Schemes, EndlessFlood, ::testing::Values("tcp", "rfc2217"),
                         [](const auto &info) { return std::string(info.param); });

// ---- A server that echoes ---------------------------------------------------------------------

// A raw line with a loop-back: says "ready" to the probe, and sends back every frame it gets.
void echoFrames(int fd, int wake) {
    for (;;) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
        if (poll(p, 2, -1) <= 0) continue;
        if (p[1].revents) return;
        std::uint8_t buffer[256];
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0) return;
        const std::uint8_t ack = 0x06;
        const bool probe = n == 1 && buffer[0] == 0x05;
        if (send(fd, probe ? &ack : buffer, probe ? 1 : static_cast<std::size_t>(n), MSG_NOSIGNAL) <
            0)
            return;
    }
}

// The trace never shows the password, also where the line hands the frame back.
TEST_F(HostileServerCli, AnEchoedFrameKeepsThePasswordOutOfTheTrace) {
    LoopbackServer server(echoFrames);
    const std::string trace = root + "/trace.log";
    auto env = environment();
    env["TARVEL_LINE_TIMINGS"] = "input=20";
    CliProcess cli(
        {"--port", "tcp://" + server.address(), "--password", "2A", "--trace", trace, "status"},
        env);
    const CliResult result = cli.finish();
    std::ifstream in(trace);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("02 00 ** 3F 03 **"), std::string::npos) << text;
    EXPECT_NE(text.find("(эхо)"), std::string::npos) << "the echo is in the trace\n" << text;
    EXPECT_EQ(text.find("2A"), std::string::npos) << text;
    EXPECT_EQ(text.find("ответ: 2A"), std::string::npos) << text;
}

} // namespace
} // namespace tarvel
