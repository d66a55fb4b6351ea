// What a shell and cron expect of the tool's process: a signal ends it by that signal after a
// clean stop (so a loop of runs ends on Ctrl+C), standard output that cannot be written is an
// error, closed standard streams do not swallow the trace, and --timeout ends any run.
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <fstream>

#include "cli/cli_fixture.h"
#include "cli/json_contract.h"
#include "support/file_contents.h"
#include "support/test_paths.h"

namespace tarvel::testing {
namespace {

using Clock = std::chrono::steady_clock;

long millisecondsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// Whether process `pid`, once it runs tarvel-cli, comes to catch signal `number` (its handler
// in place) within 10 s.
bool catchesSignal(pid_t pid, int number) {
    const auto giveUp = Clock::now() + std::chrono::seconds(10);
    const std::string proc = "/proc/" + std::to_string(pid);
    while (Clock::now() < giveUp) {
        std::string name;
        std::getline(std::ifstream(proc + "/comm"), name);
        std::ifstream status(proc + "/status");
        for (std::string line; name == "tarvel-cli" && std::getline(status, line);)
            if (line.starts_with("SigCgt:") &&
                (std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1)
                return true;
        poll(nullptr, 0, 5);
    }
    return false;
}

TEST_F(CliTest, CtrlCEndsAShellLoopOfRuns) {
    // A register that never answers keeps each search probing.
    auto sim = registerOn({"--probe", "silent"});
    const std::string loop = std::string("for i in 1 2 3; do \"") + tarvel::testing::paths::cli +
                             "\" --progress search; done; echo finished";
    CliProcess shell({"-c", loop}, environment(), {}, {}, "bash");
    ASSERT_TRUE(shell.waitForError("шаг 2 из 63"));
    // As a terminal's Ctrl+C: to the shell and the tool, its foreground job.
    shell.signalGroup(SIGINT);
    const CliResult r = shell.finish();
    EXPECT_EQ(r.status, 130) << r.out << r.err;
    EXPECT_EQ(r.out, "Поиск остановлен.\n");
    EXPECT_EQ(r.err.find("шаг 1 из 63", r.err.find("шаг 2 из 63")), std::string::npos)
        << "a second run started: " << r.err;
}

TEST_F(CliTest, EachStopSignalEndsTheRunByItselfAfterWritingTheResult) {
    JsonContract contract;
    auto sim = registerOn({"--probe", "silent"});
    for (const auto &[number, status] :
         {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}, std::pair{SIGHUP, 129}}) {
        CliProcess process({"--json", "--progress", "search"}, environment());
        ASSERT_TRUE(process.waitForError("шаг 1 из 63"));
        process.signal(number);
        const CliResult r = process.finish();
        EXPECT_EQ(r.status, status) << r.err;
        const nlohmann::json object = contract.record("signal " + std::to_string(number), r.out);
        EXPECT_EQ(object["code"], "stopped");
        EXPECT_EQ(object["exitStatus"], status);
        EXPECT_EQ(object["stopped"], true);
    }
}

TEST_F(CliTest, AFullStandardOutputIsAnError) {
    auto sim = registerOn({});
    for (const std::vector<std::string> &arguments : {std::vector<std::string>{"status"},
                                                      {"--json", "mode"},
                                                      {"--help"},
                                                      {"--json", "bogus"}}) {
        CliProcess process(arguments, environment(), {}, {StandardOutput::Kind::File, "/dev/full"});
        const CliResult r = process.finish();
        EXPECT_EQ(r.status, 74) << arguments[0] << ": " << r.err;
        EXPECT_NE(r.err.find("стандартный вывод не записан"), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, AClosedStandardOutputDoesNotTakeTheTrace) {
    auto sim = registerOn({});
    const std::filesystem::path trace = root / "trace.log";
    CliProcess process({"--trace", trace.string(), "status"}, environment(), {},
                       {StandardOutput::Kind::Closed, {}});
    const CliResult r = process.finish();
    // The status lines could not be written: an error, as coreutils report it.
    EXPECT_EQ(r.status, 74) << r.err;
    EXPECT_NE(r.err.find("стандартный вывод не записан"), std::string::npos) << r.err;
    const std::string text = fileContents(trace);
    EXPECT_TRUE(text.starts_with("tarvel-cli ")) << text;
    // The status lines went to the null device, not into the trace file.
    EXPECT_EQ(text.find("Режим ФР"), std::string::npos) << text;
}

TEST_F(CliTest, AClosedStandardOutputIsAnErrorOnlyForARunThatWritesThere) {
    auto sim = registerOn({});
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const std::string file = (root / "tarvel.prom").string();
    for (const Case &c :
         {Case{{"--json", "mode"}, 74}, Case{{"--version"}, 74},
          Case{{"status", "--format", "prometheus"}, 74},
          // A plugin's status is its state: a failed write is UNKNOWN.
          Case{{"status", "--format", "nagios"}, 3},
          Case{{"--quiet", "status", "--format", "prometheus", "--output", file}, 0}}) {
        CliProcess process(c.arguments, environment(), {}, {StandardOutput::Kind::Closed, {}});
        const CliResult r = process.finish();
        EXPECT_EQ(r.status, c.status) << c.arguments[0] << " " << c.arguments[1] << r.err;
    }
}

TEST_F(CliTest, AStopWhileTheReceiptIsStillBeingReadWritesTheOneResult) {
    JsonContract contract;
    auto sim = registerOn({});
    for (const auto &[number, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
        // Standard input is a pipe whose writer stays silent; the shell says when it waits.
        const std::string command = std::string("echo reading >&2; exec \"") +
                                    tarvel::testing::paths::cli +
                                    "\" --json print - < <(sleep 20 2>/dev/null)";
        CliProcess process({"-c", command}, environment(), {}, {}, "bash");
        ASSERT_TRUE(process.waitForError("reading"));
        // The tool is waiting once it catches the signal; before that, it would simply die.
        ASSERT_TRUE(catchesSignal(process.pid(), number));
        process.signal(number);
        CliResult r;
        r = process.finish();
        EXPECT_EQ(r.status, status) << r.err;
        const nlohmann::json object = contract.record("stopped reading", r.out);
        EXPECT_EQ(object["code"], "stopped");
        EXPECT_EQ(object["stopped"], true);
    }
    EXPECT_TRUE(sim->bytesReceived().empty());
}

TEST_F(CliTest, TraceDashWritesTheTraceToStandardError) {
    auto sim = registerOn({});
    const bool dashBefore = std::filesystem::exists("-");
    const CliResult r = run({"--trace", "-", "status"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.starts_with("tarvel-cli ")) << r.err;
    EXPECT_NE(r.err.find("Состояние ФР"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("tarvel-cli "), std::string::npos) << r.out;
    EXPECT_EQ(std::filesystem::exists("-"), dashBefore) << "a file named - was made";
}

TEST_F(CliTest, TheTimeoutEndsAnExchangeWithThePortReleased) {
    JsonContract contract;
    // The register takes the frame and never answers: the reply reader would wait its time-out.
    auto sim = registerOn({"--fault", "silent-after-frame"});
    const auto start = Clock::now();
    const CliResult r = run({"--json", "--timeout", "0.5", "status"});
    EXPECT_LT(millisecondsSince(start), 5000);
    EXPECT_EQ(r.status, 124) << r.err;
    const nlohmann::json object = contract.record("timeout", r.out);
    EXPECT_EQ(object["code"], "timeout");
    // Released: the next run opens the port at once.
    EXPECT_EQ(run({"--timeout", "0.5", "mode"}).status, 124);
}

TEST_F(CliTest, TheTimeoutEndsARunStillWaitingForItsReceipt) {
    JsonContract contract;
    auto sim = registerOn({});
    // Standard input is a pipe whose writer stays silent: reading it waits beyond the deadline.
    const std::string command = std::string("exec \"") + tarvel::testing::paths::cli +
                                "\" --json --timeout 0.5 print - < <(sleep 20 2>/dev/null)";
    CliProcess process({"-c", command}, environment(), {}, {}, "bash");
    const auto start = Clock::now();
    const CliResult r = process.finish();
    EXPECT_LT(millisecondsSince(start), 10000);
    EXPECT_EQ(r.status, 124) << r.err;
    EXPECT_EQ(contract.record("receipt timeout", r.out)["code"], "timeout");
    EXPECT_TRUE(sim->bytesReceived().empty());
}

} // namespace
} // namespace tarvel::testing
