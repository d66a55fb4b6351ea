// The Prometheus form read by the real thing: Debian's node_exporter, with only its textfile
// collector, scrapes what the packaged service's command writes against the simulated register.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include "cli/cli_fixture.h"
#include "support/file_contents.h"
#include "support/node_exporter_process.h"
#include "support/test_paths.h"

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

// Whether `text` is well-formed UTF-8.
bool validUtf8(const std::string &text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t length = lead < 0x80                    ? 1
                                   : lead >= 0xC2 && lead <= 0xDF ? 2
                                   : lead >= 0xE0 && lead <= 0xEF ? 3
                                   : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                                  : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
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
    std::ifstream in(tarvel::testing::paths::statusUnit);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    return {};
}

// The environment systemd gives the service with the example environment file in place.
std::map<std::string, std::string> serviceEnvironment() {
    std::map<std::string, std::string> environment;
    readAssignments(tarvel::testing::paths::statusUnit, environment);
    readAssignments(tarvel::testing::paths::statusDefaults, environment);
    return environment;
}

// The service's command as systemd would run it with the example environment file in place:
// the arguments after "tarvel-cli", its textfile folder swapped for `folder`.
std::vector<std::string> serviceArguments(const std::string &folder) {
    std::map<std::string, std::string> environment = serviceEnvironment();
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
    ASSERT_FALSE(service.empty()) << "no ExecStart=tarvel-cli … in "
                                  << tarvel::testing::paths::statusUnit;
    NodeExporterProcess exporter(textfiles.string(), (root / "node_exporter.log").string());

    // The register takes only the password the environment file names, which the command line
    // does not carry.
    std::map<std::string, std::optional<std::string>> environment = this->environment();
    for (const auto &[name, value] : serviceEnvironment())
        environment[name] = value;
    ASSERT_EQ(environment["TARVEL_PASSWORD"], "30");
    const auto runService = [&] { return CliProcess(service, environment).finish(); };
    auto sim = registerOn({"--mode", "04", "--shifts", "0137", "--password", "30"});
    const CliResult up = runService();
    ASSERT_EQ(up.status, 0) << up.err;
    EXPECT_EQ(up.out, "");
    EXPECT_TRUE(std::filesystem::exists(textfiles / "tarvel.prom"));
    const std::optional<std::string> first = exporter.scrape();
    ASSERT_TRUE(first);
    // node_exporter sorts the labels by name.
    const std::string port = R"(\{port="COM1"\})";
    EXPECT_EQ(scrapedValue(*first, "tarvel_register_up" + port), 1) << *first;
    EXPECT_EQ(scrapedValue(*first, R"(tarvel_register_info\{model="ТАРВЕЛ-Б2",port="COM1",)"
                                   R"(serial="00012345"\})"),
              1);
    EXPECT_EQ(scrapedValue(*first, "tarvel_register_mode" + port), 4);
    EXPECT_EQ(scrapedValue(*first, "tarvel_register_shifts" + port), 137);
    EXPECT_EQ(scrapedValue(*first, "node_textfile_scrape_error"), 0) << *first;
    EXPECT_NE(first->find("# TYPE tarvel_register_up gauge"), std::string::npos);

    // A register gone is what the metrics say, not a failure of the unit.
    sim.reset();
    const CliResult down = runService();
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

TEST_F(CliTest, NodeExporterTakesTheFileOfAPortWhoseNameIsNoText) {
    ASSERT_TRUE(std::filesystem::exists(NodeExporterProcess::kBinary))
        << "prometheus-node-exporter is not installed (scripts/deps installs it)";
    // A device folder whose name holds a byte that is no UTF-8, an escape and a C1 control.
    portDir = (root / "ports\xff\x1b[31m\xc2\x9b\r").string();
    std::filesystem::create_directories(portDir);
    auto sim = registerOn({"--mode", "02"});
    const std::string device = portDir + "/COM1";
    const std::filesystem::path textfiles = root / "textfile";
    std::filesystem::create_directories(textfiles);
    // A typed name the port list does not hold: the check is down, and says so for that name.
    const std::string typed = device + "-gone";
    const CliResult r = run({"--port", typed, "status", "--format", "prometheus", "--output",
                             (textfiles / "tarvel.prom").string()});
    ASSERT_EQ(r.status, 69) << r.err;
    const std::string text = fileContents(textfiles / "tarvel.prom");
    // Shown escaped, as the text form shows it, and valid UTF-8 throughout.
    const std::string label =
        R"(port=")" + (root / "ports").string() + R"(\\xff\\x1b[31m\\u009b\\r/COM1-gone")";
    EXPECT_NE(text.find("tarvel_register_up{" + label + "} 0\n"), std::string::npos) << text;
    NodeExporterProcess exporter(textfiles.string(), (root / "node_exporter.log").string());
    const std::optional<std::string> scraped = exporter.scrape();
    ASSERT_TRUE(scraped);
    EXPECT_EQ(scrapedValue(*scraped, "node_textfile_scrape_error"), 0) << *scraped;
    EXPECT_EQ(scrapedValue(*scraped, R"(tarvel_register_up\{port=".*COM1-gone"\})"), 0) << *scraped;

    // Every other form of the same name: no crash, valid UTF-8, no raw control character.
    for (const std::vector<std::string> &arguments :
         {std::vector<std::string>{"ports", "--format", "zabbix-lld"},
          {"ports", "--json"},
          {"--port", typed, "status", "--format", "nagios"},
          {"--port", typed, "status", "--format", "prometheus"},
          {"--port", typed, "--json", "status"}}) {
        const CliResult each = run(arguments);
        EXPECT_LT(each.status, 128) << arguments.back() << each.err;
        // JSON escapes C0 controls itself and may carry a C1 character as it is.
        const bool json =
            arguments.back() == "zabbix-lld" ||
            std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
        for (const std::string *stream : {&each.out, &each.err}) {
            EXPECT_TRUE(validUtf8(*stream)) << arguments.back() << ": " << *stream;
            EXPECT_EQ(stream->find_first_of("\x1b\r"), std::string::npos)
                << arguments.back() << ": " << *stream;
            if (!json || stream == &each.err) {
                EXPECT_EQ(stream->find("\xc2\x9b"), std::string::npos) << arguments.back();
            }
        }
    }
    const CliResult discovery = run({"ports", "--format", "zabbix-lld"});
    EXPECT_EQ(discovery.status, 0) << discovery.err;
    EXPECT_NE(discovery.out.find("ports\uFFFD\\u001b[31m"), std::string::npos) << discovery.out;
}

} // namespace
} // namespace tarvel::testing
