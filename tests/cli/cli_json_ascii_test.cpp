// --json --ascii: the same object as --json, every character past ASCII escaped, for a reader
// that takes the bytes in its own code page (PowerShell 5); a refusal's Russian message too.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/cli_fixture.h"

namespace tarvel::testing {
namespace {

using Lines = std::vector<std::string>;

class CliJsonAsciiTest : public CliTest {
protected:
    // Both runs' objects, the time taken left out; the ASCII run's bytes checked on the way.
    std::pair<nlohmann::json, nlohmann::json> bothForms(const Lines &arguments) {
        Lines plain = arguments;
        plain.insert(plain.begin(), "--json");
        Lines ascii = plain;
        ascii.insert(ascii.begin(), "--ascii");
        const CliResult utf8 = run(plain);
        const CliResult escaped = run(ascii);
        EXPECT_EQ(utf8.status, escaped.status) << escaped.err;
        EXPECT_TRUE(std::all_of(escaped.out.begin(), escaped.out.end(), [](char c) {
            return static_cast<unsigned char>(c) < 0x80;
        })) << escaped.out;
        nlohmann::json a = nlohmann::json::parse(utf8.out);
        nlohmann::json b = nlohmann::json::parse(escaped.out);
        a.erase("elapsed");
        b.erase("elapsed");
        return {a, b};
    }
};

TEST_F(CliJsonAsciiTest, ARefusalInRussianIsTheSameObject) {
    const auto [utf8, ascii] = bothForms({"status", "--speed", "9б00"});
    EXPECT_EQ(utf8, ascii);
    EXPECT_NE(ascii["message"].get<std::string>().find("«9б00»"), std::string::npos);
}

TEST_F(CliJsonAsciiTest, TheRegistersAnswerIsTheSameObject) {
    auto sim = registerOn({});
    const auto [utf8, ascii] = bothForms({"status"});
    EXPECT_EQ(utf8, ascii);
    EXPECT_EQ(ascii["exitStatus"], 0);
}

TEST_F(CliJsonAsciiTest, IsForJsonOnly) {
    const CliResult r = run({"--ascii", "status"});
    EXPECT_EQ(r.status, 64);
    EXPECT_NE(r.err.find("--ascii — только вместе с --json"), std::string::npos) << r.err;
}

} // namespace
} // namespace tarvel::testing
