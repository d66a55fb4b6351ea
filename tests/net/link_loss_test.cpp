// A network server that ends the connection: named as the server's doing, with its own words
// when it sent some, never read as the register's answer; in the port, and in tarvel-cli
// against ser2net whose device does not exist.
#include "cli/cli_process.h"
#include "cli/exit_status.h"
#include "link/network_port.h"
#include "link/port_failure_text.h"
#include "link/presence_probe.h"
#include "support/closing_server.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvel {
namespace {

using testing::ClosingServer;
using testing::SimProcess;

// Runs a NetworkPort against a ClosingServer, then tarvel-cli against ser2net. The port tests
// share one order: Connect, take, what the server says or how it ends, and only then a probe or
// drain, because it is while handling input that the port is expected to notice the loss. After
// that Connected() is false and linkLoss() holds the kind and the server's words, until Disconnect
// resets it.
TEST(NetworkLinkLoss, AServerThatEndsTheConnectionIsNamedWithItsWords) {
    struct Case {
        std::string what;
        std::string said;
        bool reset;
        LinkLoss::Kind kind;
        std::string words;
    };
    // The expected words lack the "\r\n" that was sent: the line end is not part of serverText.
    const Case cases[] = {
        {"text, then a close", "Device open failure: Value or file not found\r\n", false,
         LinkLoss::Kind::ServerClosed, "Device open failure: Value or file not found"},
        {"a bare close", "", false, LinkLoss::Kind::ServerClosed, ""},
        {"a reset", "", true, LinkLoss::Kind::ServerReset, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClosingServer server;
        NetworkPort port;
        port.setPortName(server.url());
        ASSERT_TRUE(port.Connect());
        ASSERT_TRUE(server.take());
        if (!c.said.empty()) server.say(c.said);
        server.end(c.reset);
        // The probe reads no "D" from the server's text as the register's answer.
        EXPECT_EQ(probePresence(port), ProbeAnswer::None);
        EXPECT_FALSE(port.Connected());
        // Taken before the Disconnect below, after which linkLoss() reports None.
        const LinkLoss loss = port.linkLoss();
        EXPECT_EQ(loss.kind, c.kind);
        EXPECT_EQ(loss.serverText, c.words);
        const std::string sentence = linkLossWords(loss, server.url()).sentence;
        EXPECT_EQ(sentence.find("Сервер портов " + server.url()), 0u) << sentence;
        // Empty words are found in any sentence, so this check tells something only in the first
        // case.
        EXPECT_NE(sentence.find(c.words), std::string::npos) << sentence;
        // The next connect starts afresh.
        port.Disconnect();
        EXPECT_EQ(port.linkLoss().kind, LinkLoss::Kind::None);
    }
}

TEST(NetworkLinkLoss, TheIdleDrainFindsTheServerGoneAndKeepsItsLastWords) {
    ClosingServer server;
    NetworkPort port;
    port.setPortName(server.url());
    ASSERT_TRUE(port.Connect());
    ASSERT_TRUE(server.take());
    server.say("Server shutting down\r\n");
    server.end();
    // The text and the close may arrive in different rounds, so one drain may not be enough, and
    // words read in an earlier round must still be there when the close is found.
    EXPECT_TRUE(SimProcess::waitUntil([&] {
        port.drainIdle();
        return !port.Connected();
    }));
    EXPECT_EQ(port.linkLoss().kind, LinkLoss::Kind::ServerClosed);
    EXPECT_EQ(port.linkLoss().serverText, "Server shutting down");
}

TEST(NetworkLinkLoss, ARegisterAnswerIsNotTakenForTheServersWords) {
    // The register's ACK, and a reply that happens to hold letters after its start.
    ClosingServer server;
    NetworkPort port;
    port.setPortName(server.url());
    ASSERT_TRUE(port.Connect());
    ASSERT_TRUE(server.take());
    // The escape \x02 ends at O, which is no hex digit, so the four bytes are 06 02 4F 4B.
    server.say(std::string("\x06\x02OK", 4));
    EXPECT_EQ(probePresence(port), ProbeAnswer::Ready);
    std::uint8_t byte = 0;
    // The probe takes the 06 alone; the bytes behind it must stay in order for the next reader.
    for (const int expected : {0x02, int('O'), int('K')}) {
        ASSERT_TRUE(port.ReadByte(byte));
        EXPECT_EQ(int(byte), expected);
    }
    EXPECT_TRUE(port.Connected());
}

class Ser2netMissingDevice : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testing::Ser2netProcess::available()) GTEST_SKIP() << "ser2net is not installed";
        char folder[] = "/tmp/tarvel-net-gone-XXXXXX";
        // mkdtemp writes the real name over the X's, so the template has to be a writable array.
        root = mkdtemp(folder);
    }
    void TearDown() override {
        // TearDown also runs after a skip, when root is still empty and no folder was made.
        if (!root.empty()) std::filesystem::remove_all(root);
    }
    std::string root;
};

TEST_F(Ser2netMissingDevice, TheCliNamesTheServersRefusalNotASilentRegister) {
    // Nothing creates this path in the fresh folder, so ser2net accepts the connection but cannot
    // open the device.
    testing::Ser2netProcess server(root + "/no-such-device");
    for (const std::string &url : {server.rawUrl(), server.telnetUrl()}) {
        for (const char *command : {"connect", "status"}) {
            SCOPED_TRACE(url + " " + command);
            testing::CliProcess cli({"--port", url, "--json", "--verbose", command},
                                    {{"XDG_CONFIG_HOME", root}, {"TARVEL_PORT_DIR", std::nullopt}});
            const testing::CliResult result = cli.finish();
            EXPECT_EQ(result.status, cli::kExitUnavailable) << result.err;
            EXPECT_NE(result.err.find("Сервер портов " + url), std::string::npos) << result.err;
            // The opening quotation mark belongs to the match: the server's words must appear as a
            // quotation.
            EXPECT_NE(result.err.find("«Device open failure"), std::string::npos) << result.err;
            EXPECT_EQ(result.err.find("ФР не отвечает"), std::string::npos) << result.err;
        }
    }
}

} // namespace
} // namespace tarvel
