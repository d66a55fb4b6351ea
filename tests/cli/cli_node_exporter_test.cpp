// The Prometheus form read by the real thing: Debian's node_exporter, with only its textfile
// collector, scrapes the file tarvel-cli writes against the simulated register.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "cli/cli_fixture.h"
#include "cli/node_exporter_process.h"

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

TEST_F(CliTest, NodeExporterScrapesTheRegisterUpThenDown) {
    ASSERT_TRUE(std::filesystem::exists(NodeExporterProcess::kBinary))
        << "prometheus-node-exporter is not installed (scripts/deps installs it)";
    const std::filesystem::path textfiles = root / "textfile";
    std::filesystem::create_directories(textfiles);
    const std::string file = (textfiles / "tarvel.prom").string();
    NodeExporterProcess exporter(textfiles.string(), (root / "node_exporter.log").string());

    auto sim = registerOn({"--mode", "04", "--shifts", "0137"});
    const CliResult up = run({"--quiet", "status", "--format", "prometheus", "--output", file});
    ASSERT_EQ(up.status, 0) << up.err;
    const std::optional<std::string> first = exporter.scrape();
    ASSERT_TRUE(first);
    // node_exporter sorts the labels by name.
    const std::string identity = R"(\{model="ТАРВЕЛ-Б2",port="COM1",serial="00012345"\})";
    EXPECT_EQ(scrapedValue(*first, "tarvel_register_up" + identity), 1) << *first;
    EXPECT_EQ(scrapedValue(*first, "tarvel_register_mode" + identity), 4);
    EXPECT_EQ(scrapedValue(*first, "tarvel_register_shifts" + identity), 137);
    EXPECT_EQ(scrapedValue(*first, "node_textfile_scrape_error"), 0) << *first;
    EXPECT_NE(first->find("# TYPE tarvel_register_up gauge"), std::string::npos);

    sim.reset(); // the register is gone, and its port with it
    const CliResult down = run({"--quiet", "status", "--format", "prometheus", "--output", file});
    EXPECT_NE(down.status, 0);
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
