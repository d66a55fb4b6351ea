// --trace FILE: the exchange log appended to a file as the exchange goes, the password masked,
// written out in full however the command ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cli/cli_fixture.h"
#include "support/file_contents.h"

namespace tarvel::testing {
namespace {

bool hasLine(const std::vector<std::string> &lines, const std::string &part) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string &line) {
        return line.find(part) != std::string::npos;
    });
}

long countStarting(const std::vector<std::string> &lines, const std::string &start) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string &line) { return line.starts_with(start); });
}

// A step's heading: "—— 06:10:26.219  Состояние ФР".
bool isHeading(const std::string &line, const std::string &text = {}) {
    return line.starts_with("—— ") && line.find(text) != std::string::npos;
}

long countHeadings(const std::vector<std::string> &lines, const std::string &text) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string &line) { return isHeading(line, text); });
}

TEST_F(CliTest, TraceRecordsTheStatusQueryMaskedAndASecondRunAppends) {
    auto sim = registerOn({"--speed", "9600"});
    const std::filesystem::path trace = root / "trace.log";
    const std::vector<std::string> arguments = {"--speed", "9600",         "--password", "5A",
                                                "--trace", trace.string(), "--quiet",    "status"};
    const CliResult first = run(arguments);
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string once = fileContents(trace);
    const std::vector<std::string> lines = outputLines(once);
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("tarvel-cli ")) << lines[0];
    EXPECT_NE(lines[0].find("журнал обмена, начат "), std::string::npos) << lines[0];
    // --quiet keeps standard error free of progress, not the log of its headings.
    EXPECT_EQ(countHeadings(lines, "  Состояние ФР"), 1) << once;
    EXPECT_TRUE(hasLine(lines, "ПК→ФР  05")) << once; // the probe
    EXPECT_TRUE(hasLine(lines, "ФР→ПК  06")) << once; // the register ready
    EXPECT_TRUE(hasLine(lines, "ПК→ФР  02 00 ** 3F 03 **  команда 3F: запрос состояния")) << once;
    // Its reply frame: long, so its meaning comes first and its bytes follow on their own lines.
    EXPECT_TRUE(hasLine(lines, "ФР→ПК  ответ: 00-Ошибок нет")) << once;
    EXPECT_TRUE(hasLine(lines, "02 3F 00")) << once;
    // The password byte (5A) is never written, nor the checksum that would give it away.
    for (const std::string &line : lines)
        if (line.find("ПК→ФР  02") != std::string::npos) {
            EXPECT_EQ(line.find("5A"), std::string::npos) << line;
        }

    const CliResult second = run(arguments);
    ASSERT_EQ(second.status, 0) << second.err;
    const std::string twice = fileContents(trace);
    ASSERT_TRUE(twice.starts_with(once)) << twice;
    EXPECT_EQ(countStarting(outputLines(twice), "tarvel-cli "), 2) << twice;
    EXPECT_EQ(countHeadings(outputLines(twice), "  Состояние ФР"), 2) << twice;
}

TEST_F(CliTest, ATraceFileThatCannotBeCreatedIsRefusedNamingIt) {
    auto sim = registerOn({"--speed", "9600"});
    const std::string path = (root / "missing" / "trace.log").string();
    const CliResult r = run({"--speed", "9600", "--trace", path, "status"});
    EXPECT_EQ(r.status, 73);
    EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    // Nothing was sent to the register.
    EXPECT_TRUE(sim->bytesReceived().empty());
}

TEST_F(CliTest, CtrlCStillWritesTheLastStepToTheTrace) {
    auto sim = registerOn({"--probe", "silent"});
    const std::filesystem::path trace = root / "trace.log";
    CliProcess process({"--progress", "--trace", trace.string(), "search"}, environment());
    ASSERT_TRUE(process.waitForError("шаг 3 из 63"));
    process.signal(SIGINT);
    const CliResult r = process.finish();
    EXPECT_EQ(r.status, 130);
    const std::string text = fileContents(trace);
    const std::vector<std::string> lines = outputLines(text);
    EXPECT_EQ(countHeadings(lines, "Поиск ФР: шаг 3 из 63"), 1) << text;
    // The stopped step is in the file down to the port closing.
    ASSERT_FALSE(lines.empty());
    EXPECT_FALSE(isHeading(lines.back())) << "the stopped step has no lines: " << text;
    EXPECT_NE(lines.back().find("порт закрыт"), std::string::npos) << text;
}

} // namespace
} // namespace tarvel::testing
