// A fixture for the terminal tool's tests: its own settings folder and port folder, and a run
// of tarvel-cli with them.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "support/sim_process.h"

namespace tarvel::testing {

// Gives each test a fresh temporary folder, created before its body and removed afterwards.
// environment() points the tool's ports, configuration and home into that folder, and run() starts
// the tool with those variables and returns its result. registerOn() hands the simulator the same
// port folder, so both sides meet on a port name. The caller owns the returned simulator and must
// hold it for as long as the test needs that register.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tarvel-cli-XXXXXX";
        // mkdtemp overwrites the six X's in place, so pattern holds the real path afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "ports");
        portDir = (root / "ports").string();
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failed removal here instead of throwing out of
        // the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::map<std::string, std::optional<std::string>> environment() const {
        std::map<std::string, std::optional<std::string>> variables{
            {"TARVEL_PORT_DIR", portDir},
            {"XDG_CONFIG_HOME", (root / "config").string()},
            {"HOME", root.string()}};
        // Read at each call, so a test must set lineTimings before it starts the tool.
        if (!lineTimings.empty()) variables["TARVEL_LINE_TIMINGS"] = lineTimings;
        return variables;
    }
    CliResult run(const std::vector<std::string> &arguments, const std::string &input = {}) {
        CliProcess process(arguments, environment(), input);
        return process.finish();
    }
    void writeSettings(const std::string &text) {
        std::ofstream(root / "config" / "Print_Tarvel.conf") << text;
    }
    // A register on `name` in the test's port folder.
    std::unique_ptr<SimProcess> registerOn(std::vector<std::string> options,
                                           const std::string &name = "COM1") {
        options.insert(options.end(), {"--name", name});
        return std::make_unique<SimProcess>(options, portDir);
    }

    std::filesystem::path root;
    std::string portDir;
    // Shortened line timings for runs that only wait out a time-out, e.g. "input=20".
    std::string lineTimings;
};

// Splits at newlines and keeps empty lines inside the text, but a final newline adds none:
// "a\n\nb\n" gives "a", "", "b".
inline std::vector<std::string> outputLines(const std::string &text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace tarvel::testing
