// tarvel-cli's monitoring forms against the simulated register: the Nagios line and state, the
// Prometheus text and its file, and Zabbix's discovery data.
#include <gtest/gtest.h>
#include <sys/stat.h>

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
        NagiosCase{"Silent", {"--probe", "silent"}, 2, "CRITICAL - ФР не отвечает"},
        NagiosCase{"NoPort", {}, 2, "CRITICAL - .*COM1.*"}),
    [](const auto &info) { return info.param.name; });

TEST_F(CliTest, NagiosUsageErrorsAreUnknown) {
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"status", "--format", "nagios", "--bogus"},
          {"--format=nagios", "--speed", "fast", "status"},
          {"--format", "nagios", "mode"}}) {
        const CliResult r = run(arguments);
        EXPECT_EQ(r.status, 3) << arguments[0];
        EXPECT_TRUE(r.out.starts_with("TARVEL UNKNOWN - ")) << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    }
}

TEST_F(CliTest, FormatsBelongToTheirCommands) {
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"mode", "--format", "prometheus"},
          {"status", "--format", "zabbix-lld"},
          {"status", "--output", "x.prom"},
          {"status", "--format", "prometheus", "--json"},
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
    EXPECT_EQ(sample(r.out, "tarvel_register_up" + kIdentity), 1);
    EXPECT_EQ(sample(r.out, "tarvel_register_result_code" + kIdentity), 0);
    EXPECT_EQ(sample(r.out, "tarvel_register_mode" + kIdentity), 10);
    EXPECT_EQ(sample(r.out, "tarvel_register_shifts" + kIdentity), 1234);
    EXPECT_EQ(sample(r.out, R"(tarvel_check_info{port="COM1",code="ok"})"), 1);
    const auto skew = sample(r.out, "tarvel_register_clock_skew_seconds" + kIdentity);
    ASSERT_TRUE(skew);
    EXPECT_NEAR(*skew, 3600, 120); // the register shows whole minutes
    const auto duration = sample(r.out, R"(tarvel_exchange_duration_seconds{port="COM1"})");
    ASSERT_TRUE(duration);
    EXPECT_GT(*duration, 0);
    const auto stamp = sample(r.out, R"(tarvel_check_timestamp_seconds{port="COM1"})");
    ASSERT_TRUE(stamp);
    EXPECT_NEAR(*stamp, static_cast<double>(std::time(nullptr)), 60);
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
    EXPECT_EQ(sample(text, "tarvel_register_up" + kIdentity), 1) << text;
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
    const CliResult r = run({"ports", "--json", "--format", "zabbix-lld"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, R"({"data":[{"{#PORT}":"COM1","{#BYID}":"","{#DEVICE}":")" + portDir +
                         R"(/COM1"},{"{#PORT}":"COM3","{#BYID}":"","{#DEVICE}":")" + portDir +
                         "/COM3\"}]}\n");
    // The simulators saw no one open their lines: discovery does not touch the ports.
    EXPECT_TRUE(first->bytesReceived().empty());
}

} // namespace
} // namespace tarvel::testing
