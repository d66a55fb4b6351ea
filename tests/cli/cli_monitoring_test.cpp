// tarvel-cli's monitoring forms against the simulated register: the Nagios line and state, the
// Prometheus text and its file, and Zabbix's discovery data.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <regex>

#include "cli/cli_fixture.h"
#include "support/file_contents.h"

namespace tarvel::testing {
namespace {

// The sample's value of the metric whose line starts with `head` (name and labels); nullopt
// when the text has no such line.
std::optional<double> sample(const std::string &text, const std::string &head) {
    for (const std::string &line : outputLines(text))
        if (line.starts_with(head + " ")) return std::stod(line.substr(head.size() + 1));
    return std::nullopt;
}

const std::string kPort = R"({port="COM1"})";
const std::string kIdentity = R"({port="COM1",serial="00012345",model="ТАРВЕЛ-Б2"})";

// A register in each state, the plugin's state and the text after the state's name.
struct NagiosCase {
    const char *name;
    std::vector<std::string> sim; // empty: no register at all
    int status;
    std::string text;
};

class CliNagiosTest : public CliTest, public ::testing::WithParamInterface<NagiosCase> {};

TEST_P(CliNagiosTest, OneLineAndThePluginState) {
    const NagiosCase &c = GetParam();
    std::unique_ptr<SimProcess> sim;
    if (!c.sim.empty()) sim = registerOn(c.sim);
    const CliResult r = run({"status", "--format", "nagios"});
    EXPECT_EQ(r.status, c.status) << r.out << r.err;
    const std::regex line("TARVEL " + c.text + R"( \| time=\d+\.\d{3}s;;;0
)");
    EXPECT_TRUE(std::regex_match(r.out, line)) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Registers, CliNagiosTest,
    ::testing::Values(
        NagiosCase{"Ready", {"--mode", "02"}, 0, "OK - ФР готов, режим 02"},
        NagiosCase{"Busy", {"--probe", "nak"}, 1, "WARNING - ФР занят"},
        NagiosCase{"OtherResultCode", {"--status-result", "67"}, 1, "WARNING - 67-Нет бумаги"},
        // Answering, yet taking no sale until someone acts: as bad as no register.
        NagiosCase{"Blocked",
                   {"--mode", "B7"},
                   2,
                   "CRITICAL - ФР не принимает продажи, режим B7: Дополнительный.ККМ заблокирована "
                   "при вводе даты, меньшей даты последней записи ФП"},
        NagiosCase{"BlockedByTheJournal",
                   {"--mode", "E7"},
                   2,
                   "CRITICAL - ФР не принимает продажи, режим E7: Дополнительный.Блокировка при "
                   "ошибке ЭКЛЗ"},
        NagiosCase{"InAReport", {"--mode", "23"}, 0, "OK - ФР готов, режим 23"},
        NagiosCase{"Silent", {"--probe", "silent"}, 2, "CRITICAL - ФР не отвечает"},
        NagiosCase{"NoPort", {}, 2, "CRITICAL - .*COM1.*"}),
    [](const auto &info) { return info.param.name; });

TEST_F(CliTest, NagiosUsageErrorsAreUnknown) {
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"status", "--format", "nagios", "--bogus"},
          {"--format=nagios", "--speed", "fast", "status"},
          {"--format", "nagios", "mode"},
          // A mistyped network address is the check's fault, not a register that is gone.
          {"--format", "nagios", "--port", "tcp://a|b:1", "status"}}) {
        const CliResult r = run(arguments);
        EXPECT_EQ(r.status, 3) << arguments[0];
        EXPECT_TRUE(r.out.starts_with("TARVEL UNKNOWN - ")) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

// However a Nagios check ends, its exit status is a plugin state: a signal that stops it while
// it waits for the register (the agent's SIGTERM, a stray SIGUSR1 or SIGALRM) is UNKNOWN, and so
// is a standard output that is already closed, where the process would otherwise end by SIGPIPE.
TEST_F(CliTest, EveryEndOfANagiosCheckIsAPluginState) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM}) {
        SCOPED_TRACE(strsignal(number));
        auto sim = registerOn({"--fault", "enq-delay=20000"});
        CliProcess process({"status", "--format", "nagios"}, environment());
        // The tool has sent its frame and answered the register's ACK with EOT.
        ASSERT_TRUE(SimProcess::waitUntil([&] {
            const std::vector<std::uint8_t> bytes = sim->bytesReceived();
            return !bytes.empty() && bytes.back() == 0x04;
        }));
        process.signal(number);
        const CliResult r = process.finish();
        EXPECT_EQ(r.status, 3) << r.out << r.err;
        EXPECT_TRUE(r.out.starts_with("TARVEL UNKNOWN - ")) << r.out;
    }
    // The reader of standard output has gone before the line is written.
    auto sim = registerOn({});
    CliProcess shell({"-c",
                      "exec {out}> >(:); wait $!; \"$0\" status --format nagios >&$out; echo $?",
                      paths::cli},
                     environment(), {}, {}, "/bin/bash");
    const CliResult r = shell.finish();
    EXPECT_EQ(r.out, "3\n") << r.err;
}

TEST_F(CliTest, FormatsBelongToTheirCommands) {
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"mode", "--format", "prometheus"},
          {"status", "--format", "zabbix-lld"},
          {"status", "--output", "x.prom"},
          {"status", "--format", "prometheus", "--json"},
          {"ports", "--json", "--format", "zabbix-lld"},
          {"status", "--format", "graphite"}}) {
        const CliResult r = run(arguments);
        EXPECT_EQ(r.status, 64) << arguments[1] << " " << arguments[2];
        // A refusal is written as the command line asks (--json: one object), never as metrics.
        EXPECT_EQ(r.out.find("tarvel_"), std::string::npos) << r.out;
    }
}

// Today's local date and time in the digits the simulator takes, `offset` seconds on.
std::pair<std::string, std::string> registerClock(int offset) {
    const std::time_t when = std::time(nullptr) + offset;
    std::tm parts{};
    localtime_r(&when, &parts);
    char date[8], time[8];
    std::strftime(date, sizeof date, "%y%m%d", &parts);
    std::strftime(time, sizeof time, "%H%M", &parts);
    return {date, time};
}

TEST_F(CliTest, PrometheusTextOfAReadyRegister) {
    // The register's clock an hour ahead of this machine's.
    const auto [date, time] = registerClock(3600);
    auto sim = registerOn({"--date", date, "--time", time, "--mode", "0A", "--shifts", "1234"});
    const CliResult r = run({"status", "--format", "prometheus"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(sample(r.out, "tarvel_register_up" + kPort), 1);
    EXPECT_EQ(sample(r.out, "tarvel_register_info" + kIdentity), 1);
    EXPECT_EQ(sample(r.out, "tarvel_register_result_code" + kPort), 0);
    EXPECT_EQ(sample(r.out, "tarvel_register_mode" + kPort), 10);
    EXPECT_EQ(sample(r.out, "tarvel_register_blocked" + kPort), 0);
    EXPECT_EQ(sample(r.out, R"(tarvel_register_mode_info{port="COM1",mode="0A"})"), 1);
    EXPECT_EQ(sample(r.out, "tarvel_register_shifts" + kPort), 1234);
    EXPECT_EQ(sample(r.out, R"(tarvel_check_info{port="COM1",code="ok"})"), 1);
    const auto skew = sample(r.out, "tarvel_register_clock_skew_seconds" + kPort);
    ASSERT_TRUE(skew);
    EXPECT_NEAR(*skew, 3600, 120); // the register shows whole minutes
    const auto duration = sample(r.out, R"(tarvel_exchange_duration_seconds{port="COM1"})");
    ASSERT_TRUE(duration);
    EXPECT_GT(*duration, 0);
    const auto stamp = sample(r.out, R"(tarvel_check_timestamp_seconds{port="COM1"})");
    ASSERT_TRUE(stamp);
    EXPECT_NEAR(*stamp, static_cast<double>(std::time(nullptr)), 60);
    EXPECT_EQ(sample(r.out, "tarvel_last_success_timestamp_seconds" + kPort), *stamp);
    // Every sample has its HELP and TYPE.
    for (const std::string &line : outputLines(r.out)) {
        if (line.starts_with("#")) continue;
        const std::string name = line.substr(0, line.find_first_of("{ "));
        EXPECT_NE(r.out.find("# HELP " + name + " "), std::string::npos) << name;
        EXPECT_NE(r.out.find("# TYPE " + name + " gauge\n"), std::string::npos) << name;
    }
}

TEST_F(CliTest, PrometheusTextOfAFailedCheckSaysDownAndWhy) {
    struct Case {
        std::vector<std::string> sim;
        int status;
        std::string code;
        int up;
    };
    for (const Case &c :
         {Case{{"--probe", "silent"}, 3, "no_link", 0},
          Case{{"--probe", "nak"}, 2, "register_busy", 1}, Case{{}, 69, "port_missing", 0}}) {
        std::unique_ptr<SimProcess> sim;
        if (!c.sim.empty()) sim = registerOn(c.sim);
        const CliResult r = run({"status", "--format", "prometheus"});
        EXPECT_EQ(r.status, c.status) << c.code << r.err;
        EXPECT_EQ(sample(r.out, R"(tarvel_register_up{port="COM1"})"), c.up) << r.out;
        EXPECT_EQ(sample(r.out, R"(tarvel_check_info{port="COM1",code=")" + c.code + "\"}"), 1)
            << r.out;
        EXPECT_EQ(r.out.find("tarvel_register_mode"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("tarvel_register_shifts"), std::string::npos) << r.out;
    }
}

TEST_F(CliTest, PrometheusOutputReplacesTheFileWholeAndLeavesNothingBeside) {
    const std::filesystem::path folder = root / "textfile";
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "tarvel.prom";
    std::ofstream(file) << "old\n";
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    {
        auto sim = registerOn({});
        const CliResult r = run({"status", "--format", "prometheus", "--output", file.string()});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const std::string text = fileContents(file);
    EXPECT_EQ(sample(text, "tarvel_register_up" + kPort), 1) << text;
    struct stat after {};
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino) << "written in place, not renamed over";
    EXPECT_EQ(after.st_mode & 0044, 0044u) << "node_exporter's user must read it";
    // A failed check rewrites it too: the old "up" must not linger.
    const CliResult down = run({"status", "--format", "prometheus", "--output", file.string()});
    EXPECT_EQ(down.status, 69); // the simulator is gone, and its port with it
    EXPECT_EQ(sample(fileContents(file), R"(tarvel_register_up{port="COM1"})"), 0);
    std::vector<std::string> entries;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"tarvel.prom"});
}

TEST_F(CliTest, PrometheusOutputThatCannotBeWrittenIsAnError) {
    auto sim = registerOn({});
    const std::filesystem::path missing = root / "no-such-folder" / "tarvel.prom";
    const CliResult r = run({"status", "--format", "prometheus", "--output", missing.string()});
    EXPECT_EQ(r.status, 73);
    EXPECT_NE(r.err.find(missing.string()), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(root / "no-such-folder"));
}

TEST_F(CliTest, ZabbixDiscoveryListsThePortsThatStandForDevices) {
    auto first = registerOn({}, "COM1");
    auto third = registerOn({}, "COM3");
    const CliResult r = run({"ports", "--format", "zabbix-lld"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, R"({"data":[{"{#PORT}":"COM1","{#BYID}":"","{#DEVICE}":")" + portDir +
                         R"(/COM1"},{"{#PORT}":"COM3","{#BYID}":"","{#DEVICE}":")" + portDir +
                         "/COM3\"}]}\n");
    // The simulators saw no one open their lines: discovery does not touch the ports.
    EXPECT_TRUE(first->bytesReceived().empty());
}

TEST_F(CliTest, ZabbixDiscoveryOfAMachineWithoutPortsIsAnEmptyList) {
    // The rule must stay supported on a till whose adapter is unplugged: nothing found, no error.
    const CliResult r = run({"ports", "--format", "zabbix-lld"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"data\":[]}\n");
}

// What promtool, Prometheus's own checker, says of a text: "" when it takes it.
std::string promtoolComplaints(const std::filesystem::path &file) {
    CliProcess check({"-c", "exec promtool check metrics < \"$0\"", file.string()}, {}, {}, {},
                     "bash");
    const CliResult r = check.finish();
    return r.status == 0 ? std::string() : "promtool: " + std::to_string(r.status) + r.out + r.err;
}

// The labels of each sample line: "name" -> "{…}".
std::vector<std::pair<std::string, std::string>> sampleLabels(const std::string &text) {
    std::vector<std::pair<std::string, std::string>> samples;
    for (const std::string &line : outputLines(text)) {
        if (line.empty() || line.starts_with("#")) continue;
        const std::size_t open = line.find('{');
        const std::size_t close = line.rfind("} ");
        if (open == std::string::npos || close == std::string::npos)
            samples.emplace_back(line.substr(0, line.find(' ')), "");
        else
            samples.emplace_back(line.substr(0, open), line.substr(open, close + 1 - open));
    }
    return samples;
}

TEST_F(CliTest, EveryOutcomeKeepsTheRegisterOneSeries) {
    ASSERT_EQ(promtoolComplaints("/dev/null"), "") << "promtool is missing (scripts/deps)";
    struct Case {
        const char *name;
        std::vector<std::string> sim; // empty: no register
        std::vector<std::string> arguments;
        int status;
        bool exchanged; // a refused run has no duration
    };
    const std::vector<std::string> check{"status", "--format", "prometheus"};
    for (const Case &c :
         {Case{"ready", {"--mode", "01"}, {}, 0, true},
          Case{"blocked", {"--mode", "E7"}, {}, 0, true},
          Case{"busy", {"--probe", "nak"}, {}, 2, true},
          Case{"silent", {"--probe", "silent"}, {}, 3, true}, Case{"missing", {}, {}, 69, true},
          Case{"refused", {}, {"--speed", "fast"}, 64, false}}) {
        std::unique_ptr<SimProcess> sim;
        if (!c.sim.empty()) sim = registerOn(c.sim);
        std::vector<std::string> arguments = check;
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const std::filesystem::path file = root / (std::string(c.name) + ".prom");
        arguments.insert(arguments.end(), {"--output", file.string()});
        const CliResult r = run(arguments);
        EXPECT_EQ(r.status, c.status) << c.name << r.err;
        const std::string text = fileContents(file);
        EXPECT_EQ(promtoolComplaints(file), "") << c.name;
        for (const auto &[name, labels] : sampleLabels(text)) {
            // Only the info metrics carry more than the port, and the port comes first.
            if (name.ends_with("_info"))
                EXPECT_TRUE(labels.starts_with(R"({port="COM1",)")) << c.name << " " << name;
            else
                EXPECT_EQ(labels, kPort) << c.name << " " << name;
        }
        EXPECT_TRUE(sample(text, "tarvel_check_timestamp_seconds" + kPort)) << c.name << text;
        EXPECT_EQ(sample(text, "tarvel_exchange_duration_seconds" + kPort).has_value(), c.exchanged)
            << c.name << text;
    }
    const std::string blocked = fileContents(root / "blocked.prom");
    EXPECT_EQ(sample(blocked, "tarvel_register_blocked" + kPort), 1) << blocked;
    EXPECT_EQ(sample(blocked, R"(tarvel_register_mode_info{port="COM1",mode="E7",)"
                              R"(text="Дополнительный.Блокировка при ошибке ЭКЛЗ"})"),
              1)
        << blocked;
    // A blocked register is no success, though it answered: no check has succeeded yet.
    EXPECT_EQ(sample(blocked, "tarvel_last_success_timestamp_seconds" + kPort), 0);
    EXPECT_EQ(sample(fileContents(root / "refused.prom"),
                     R"(tarvel_check_info{port="COM1",code="usage"})"),
              1);
}

TEST_F(CliTest, ARefusedRunReplacesTheMetricsFileWithDownAndWhy) {
    const std::filesystem::path file = root / "tarvel.prom";
    std::filesystem::create_directories(root / "secret");
    const std::filesystem::path open = root / "secret" / "open";
    std::ofstream(open) << "30\n";
    std::filesystem::permissions(open, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    struct Case {
        std::vector<std::string> arguments;
        std::map<std::string, std::optional<std::string>> environment;
        std::string port; // the port label
    };
    for (const Case &c : {Case{{"--timeout", "soon"}, {}, "COM1"},
                          Case{{"--password", "5G", "--port", "COM4"}, {}, "COM4"},
                          Case{{"--port=COM2", "--bogus"}, {}, "COM2"},
                          Case{{}, {{"TARVEL_PASSWORD", "typo"}}, "COM1"},
                          Case{{"--password-file", open.string()}, {}, "COM1"},
                          Case{{"--port", "COM3", "--speed", "fast"}, {}, "COM3"}}) {
        // The last good check's file, which must not go on saying "up".
        {
            auto sim = registerOn({}, c.port);
            const CliResult good = run(
                {"status", "--format", "prometheus", "--port", c.port, "--output", file.string()});
            ASSERT_EQ(good.status, 0) << good.err;
        }
        const auto success = sample(
            fileContents(file), R"(tarvel_last_success_timestamp_seconds{port=")" + c.port + "\"}");
        ASSERT_TRUE(success);
        std::vector<std::string> arguments{"status", "--format", "prometheus", "--output",
                                           file.string()};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        auto environment = this->environment();
        environment.insert(c.environment.begin(), c.environment.end());
        CliProcess process(arguments, environment);
        const CliResult r = process.finish();
        const std::string label = R"({port=")" + c.port + "\"}";
        EXPECT_EQ(r.status, 64) << c.arguments.front() << r.err;
        const std::string text = fileContents(file);
        EXPECT_EQ(sample(text, "tarvel_register_up" + label), 0) << text;
        EXPECT_EQ(sample(text, R"(tarvel_check_info{port=")" + c.port + R"(",code="usage"})"), 1)
            << text;
        const auto stamp = sample(text, "tarvel_check_timestamp_seconds" + label);
        ASSERT_TRUE(stamp) << text;
        EXPECT_GE(*stamp, *success);
        // The last success outlives the failed run, and nothing pretends the port was held.
        EXPECT_EQ(sample(text, "tarvel_last_success_timestamp_seconds" + label), success) << text;
        EXPECT_EQ(text.find("tarvel_exchange_duration_seconds"), std::string::npos) << text;
        EXPECT_EQ(text.find("tarvel_register_info"), std::string::npos) << text;
    }
}

TEST_F(CliTest, ARunThatCannotSayWhereItsMetricsGoWritesNoFile) {
    const std::filesystem::path file = root / "tarvel.prom";
    // The format or the file name is itself what is wrong: no file is taken for the metrics.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"status", "--format", "prom", "--output", file.string()},
          {"status", "--format", "nagios", "--output", file.string()},
          {"status", "--format", "prometheus", "--output="}}) {
        const CliResult r = run(arguments);
        EXPECT_NE(r.status, 0);
        EXPECT_FALSE(std::filesystem::exists(file)) << arguments[2];
    }
}

TEST_F(CliTest, TheLastSuccessIsCarriedOverByFailedChecksOfTheSamePort) {
    const std::filesystem::path file = root / "tarvel.prom";
    const std::vector<std::string> check{"status", "--format", "prometheus", "--output",
                                         file.string()};
    std::optional<double> first;
    {
        auto sim = registerOn({});
        ASSERT_EQ(run(check).status, 0);
        first = sample(fileContents(file), "tarvel_last_success_timestamp_seconds" + kPort);
        ASSERT_TRUE(first);
    }
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(run(check).status, 69);
        const std::string text = fileContents(file);
        EXPECT_EQ(sample(text, "tarvel_register_up" + kPort), 0);
        EXPECT_EQ(sample(text, "tarvel_last_success_timestamp_seconds" + kPort), first) << text;
    }
    // Another port's success is not this one's.
    std::vector<std::string> other = check;
    other.insert(other.end(), {"--port", "COM2"});
    EXPECT_EQ(run(other).status, 69);
    EXPECT_EQ(sample(fileContents(file), R"(tarvel_last_success_timestamp_seconds{port="COM2"})"),
              0);
}

// The last success is read from the metrics file itself, never through a symlink: the file
// named by --output may be another user's link to a file its reader could not read otherwise.
TEST_F(CliTest, TheLastSuccessIsNotReadThroughASymlink) {
    const std::filesystem::path target = root / "elsewhere.prom";
    const std::filesystem::path file = root / "tarvel.prom";
    std::ofstream(target) << R"(tarvel_last_success_timestamp_seconds{port="COM1"} 12345)"
                          << "\n";
    std::filesystem::create_symlink(target, file);
    EXPECT_EQ(run({"status", "--format", "prometheus", "--output", file.string()}).status, 69);
    EXPECT_EQ(sample(fileContents(file), "tarvel_last_success_timestamp_seconds" + kPort), 0);
}

} // namespace
} // namespace tarvel::testing
