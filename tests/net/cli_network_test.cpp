// tarvel-cli on network ports: the register through ser2net, the raw port's notice said once,
// and the exit status of a server that cannot be reached.
#include "cli/cli_process.h"
#include "cli/exit_status.h"
#include "support/ser2net_process.h"
#include "support/sim_process.h"

#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include <filesystem>

namespace tarvel {
namespace {

using testing::CliProcess;
using testing::CliResult;
using testing::Ser2netProcess;
using testing::SimProcess;

class CliNetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/tarvel-cli-net-XXXXXX";
        root = mkdtemp(folder);
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    CliResult run(const std::vector<std::string> &args) {
        CliProcess cli(args, {{"XDG_CONFIG_HOME", root}, {"TARVEL_PORT_DIR", std::nullopt}});
        return cli.finish();
    }

    std::string root;
};

static int count(const std::string &text, const std::string &part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(CliNetworkTest, StatusAndPrintThroughSer2netOverBothKindsOfPort) {
    if (!Ser2netProcess::available()) GTEST_SKIP() << "ser2net is not installed";
    SimProcess sim;
    Ser2netProcess server(sim.portPath());
    const std::string receipt = root + "/receipt.txt";
    {
        std::ofstream file(receipt);
        file << "Line one\r\n!Line two\r\n";
    }
    for (const std::string &url : {server.rawUrl(), server.telnetUrl()}) {
        SCOPED_TRACE(url);
        const CliResult status = run({"--port", url, "--speed", "115200", "-q", "status"});
        EXPECT_EQ(status.status, cli::kExitOk) << status.err;
        EXPECT_NE(status.out.find("00-Ошибок нет"), std::string::npos) << status.out;
        // Only a raw port cannot set the speed; it says so once.
        const std::string notice = "скорость 115200 не установлена";
        EXPECT_EQ(count(status.err, notice), url.starts_with("tcp://") ? 1 : 0) << status.err;

        const CliResult print = run({"--port", url, "--speed", "115200", "-q", "print", receipt});
        EXPECT_EQ(print.status, cli::kExitOk) << print.err;
        EXPECT_EQ(count(print.err, notice), url.starts_with("tcp://") ? 1 : 0) << print.err;
    }
    EXPECT_EQ(sim.tapeLines().size(), 4u);
}

// The man page's Zabbix lines as the agent runs them: through sh, both streams in one pipe.
// The discovery of a machine without serial ports and a status check over a raw network port
// (which has a notice about the speed to give) each leave one valid JSON object and nothing
// else; --verbose brings the notice back.
TEST_F(CliNetworkTest, TheZabbixLinesGiveJsonAloneWhenTheAgentMergesTheStreams) {
    if (!Ser2netProcess::available()) GTEST_SKIP() << "ser2net is not installed";
    SimProcess sim;
    Ser2netProcess server(sim.portPath());
    const std::string ports = root + "/no-ports";
    std::filesystem::create_directories(ports);
    const auto agent = [&](const std::string &parameters) {
        CliProcess shell({"-c", "exec \"$0\" " + parameters + " 2>&1", testing::paths::cli},
                         {{"XDG_CONFIG_HOME", root}, {"TARVEL_PORT_DIR", ports}}, {}, {},
                         "/bin/sh");
        return shell.finish();
    };
    const CliResult discovery = agent("ports --format zabbix-lld");
    EXPECT_EQ(discovery.status, cli::kExitOk);
    EXPECT_EQ(discovery.out, "{\"data\":[]}\n");

    const std::string check = "--json --timeout 2 --port " + server.rawUrl() + " status";
    const CliResult status = agent(check);
    EXPECT_EQ(status.status, cli::kExitOk) << status.out;
    ASSERT_EQ(count(status.out, "\n"), 1) << status.out;
    EXPECT_TRUE(status.out.starts_with("{\"schema\":1,")) << status.out;
    EXPECT_NE(status.out.find("\"code\":null"), std::string::npos) << status.out;

    const CliResult verbose = agent("--verbose " + check);
    EXPECT_EQ(count(verbose.out, "скорость 115200 не установлена"), 1) << verbose.out;
}

TEST_F(CliNetworkTest, AnUnreachableServerHasItsOwnExitStatusAndTheSystemsWords) {
    const std::string url = "rfc2217://127.0.0.1:" + std::to_string(testing::freeLoopbackPort());
    for (const char *command : {"connect", "status", "mode"}) {
        SCOPED_TRACE(command);
        const CliResult result = run({"--port", url, "--json", "--verbose", command});
        EXPECT_EQ(result.status, cli::kExitUnavailable);
        EXPECT_NE(result.err.find("Сервер портов " + url +
                                  " отказал в соединении: в соединении отказано"),
                  std::string::npos)
            << result.err;
        EXPECT_NE(result.out.find("\"port_error\""), std::string::npos) << result.out;
    }
    // A name that is no address at all is a mistyped command line.
    const CliResult bad = run({"--port", "tcp://till", "status"});
    EXPECT_EQ(bad.status, cli::kExitUsage);
    EXPECT_NE(bad.err.find("не адрес сетевого порта"), std::string::npos) << bad.err;
}

} // namespace
} // namespace tarvel
