// The Prometheus form read by the real thing: Debian's node_exporter, with only its textfile
// collector, scrapes what the packaged service's command writes against the simulated register.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "cli/cli_fixture.h"
#include "support/node_exporter_process.h"

namespace tarvel::testing {
namespace {

// The value of the sample that matches `pattern` (a regular expression for name and labels).
std::optional<double> scrapedValue(const std::string &metrics, const std::string &pattern) {
    const std::regex line("^" + pattern + " (\\S+)$");
    for (const std::string &text : outputLines(metrics)) {
        std::smatch match;
        if (std::regex_match(text, match, line)) return std::stod(match[1]);
    }
    return std::nullopt;
}

// The folder the packaged service writes into: Debian's node_exporter reads it.
const std::string kTextfileFolder = "/var/lib/prometheus/node-exporter";

std::vector<std::string> words(const std::string &text) {
    std::istringstream in(text);
    std::vector<std::string> list;
    for (std::string word; in >> word;)
        list.push_back(word);
    return list;
}

// "NAME=VALUE" lines, and "Environment=NAME=VALUE …" ones; comments and others skipped.
void readAssignments(const std::string &path, std::map<std::string, std::string> &values) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("Environment=")) line = line.substr(12);
        if (line.empty() || line[0] == '#' || line[0] == '[') continue;
        for (const std::string &word : words(line))
            if (const auto eq = word.find('=');
                eq != std::string::npos && eq > 0 &&
                word.substr(0, eq).find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") ==
                    std::string::npos)
                values[word.substr(0, eq)] = word.substr(eq + 1);
    }
}

// The value of `key` in the packaged service.
std::string unitValue(const std::string &key) {
    std::ifstream in(TARVEL_STATUS_UNIT);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    return {};
}

// The service's command as systemd would run it with the example environment file in place:
// the arguments after "tarvel-cli", its textfile folder swapped for `folder`.
std::vector<std::string> serviceArguments(const std::string &folder) {
    std::map<std::string, std::string> environment;
    readAssignments(TARVEL_STATUS_UNIT, environment);
    readAssignments(TARVEL_STATUS_DEFAULTS, environment);
    std::vector<std::string> arguments = words(unitValue("ExecStart"));
    if (arguments.empty() || arguments.front() != "tarvel-cli") return {};
    arguments.erase(arguments.begin());
    for (std::string &argument : arguments) {
        if (argument.starts_with("${") && argument.ends_with("}"))
            argument = environment[argument.substr(2, argument.size() - 3)];
        if (argument.starts_with(kTextfileFolder + "/"))
            argument = folder + argument.substr(kTextfileFolder.size());
    }
    return arguments;
}

TEST_F(CliTest, NodeExporterScrapesWhatThePackagedServiceWrites) {
    ASSERT_TRUE(std::filesystem::exists(NodeExporterProcess::kBinary))
        << "prometheus-node-exporter is not installed (scripts/deps installs it)";
    const std::filesystem::path textfiles = root / "textfile";
    std::filesystem::create_directories(textfiles);
    const std::vector<std::string> service = serviceArguments(textfiles.string());
    ASSERT_FALSE(service.empty()) << "no ExecStart=tarvel-cli … in " << TARVEL_STATUS_UNIT;
    NodeExporterProcess exporter(textfiles.string(), (root / "node_exporter.log").string());

    auto sim = registerOn({"--mode", "04", "--shifts", "0137"});
    const CliResult up = run(service);
    ASSERT_EQ(up.status, 0) << up.err;
    EXPECT_EQ(up.out, "");
    EXPECT_TRUE(std::filesystem::exists(textfiles / "tarvel.prom"));
    const std::optional<std::string> first = exporter.scrape();
    ASSERT_TRUE(first);
    // node_exporter sorts the labels by name.
    const std::string identity = R"(\{model="ТАРВЕЛ-Б2",port="COM1",serial="00012345"\})";
    EXPECT_EQ(scrapedValue(*first, "tarvel_register_up" + identity), 1) << *first;
    EXPECT_EQ(scrapedValue(*first, "tarvel_register_mode" + identity), 4);
    EXPECT_EQ(scrapedValue(*first, "tarvel_register_shifts" + identity), 137);
    EXPECT_EQ(scrapedValue(*first, "node_textfile_scrape_error"), 0) << *first;
    EXPECT_NE(first->find("# TYPE tarvel_register_up gauge"), std::string::npos);

    // A register gone is what the metrics say, not a failure of the unit.
    sim.reset();
    const CliResult down = run(service);
    EXPECT_NE(down.status, 0);
    const std::vector<std::string> success = words(unitValue("SuccessExitStatus"));
    EXPECT_NE(std::find(success.begin(), success.end(), std::to_string(down.status)), success.end())
        << down.status << " makes the unit fail";
    const std::optional<std::string> second = exporter.scrape();
    ASSERT_TRUE(second);
    EXPECT_EQ(scrapedValue(*second, R"(tarvel_register_up\{port="COM1"\})"), 0) << *second;
    EXPECT_EQ(scrapedValue(*second, R"(tarvel_check_info\{code="port_missing",port="COM1"\})"), 1)
        << *second;
    EXPECT_EQ(second->find("tarvel_register_mode"), std::string::npos);
    EXPECT_EQ(scrapedValue(*second, "node_textfile_scrape_error"), 0) << *second;
}

} // namespace
} // namespace tarvel::testing
