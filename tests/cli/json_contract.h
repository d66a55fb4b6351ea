// The --json contract in a test: each object the tool wrote is parsed, and all of them are
// checked against the repository's JSON Schema in one run of the validator.
#pragma once

#include <gtest/gtest.h>

#include "support/test_paths.h"
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace tarvel::testing {

class JsonContract {
public:
    // The one object of a run's standard output (one line, a line break after it); a failed
    // expectation and a null value when it is not that.
    nlohmann::json record(const std::string &name, const std::string &out) {
        EXPECT_TRUE(!out.empty() && out.back() == '\n' && out.find('\n') == out.size() - 1)
            << name << ": not one line: " << out;
        const std::string text = out.empty() ? out : out.substr(0, out.find('\n'));
        objects_.emplace_back(name, text);
        nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        EXPECT_FALSE(json.is_discarded()) << name << ": not JSON: " << out;
        return json.is_discarded() ? nlohmann::json() : json;
    }

    // Runs the validator over every object recorded; its complaints, or "" when all are valid.
    std::string validate(const std::string &folder) const {
        const std::string cases = folder + "/json-cases.txt";
        {
            std::ofstream out(cases);
            for (const auto &[name, text] : objects_)
                out << name << '\t' << text << '\n';
        }
        const std::string command = std::string("python3 ") +
                                    tarvel::testing::paths::jsonValidator + " " +
                                    tarvel::testing::paths::jsonSchema + " " + cases + " 2>&1";
        std::FILE *pipe = popen(command.c_str(), "r");
        if (!pipe) return "cannot start the validator";
        std::string report;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
            report.append(buffer, n);
        const int status = pclose(pipe);
        if (status != 0 && report.empty()) report = "the validator failed";
        return status == 0 ? std::string() : report;
    }

    std::size_t size() const { return objects_.size(); }

private:
    std::vector<std::pair<std::string, std::string>> objects_;
};

} // namespace tarvel::testing
