// Ctrl+C: a search stops at once with the port closed and nothing half-sent; a print job
// finishes the line it is printing, and a second Ctrl+C stops it at once.
#include <gtest/gtest.h>

#include <chrono>

#include "cli/cli_fixture.h"

namespace tarvel::testing {
namespace {

using Clock = std::chrono::steady_clock;

long millisecondsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

TEST_F(CliTest, CtrlCStopsASearchAtOnce) {
    // A register that never answers keeps the search probing COM1.
    auto sim = registerOn({"--probe", "silent"});
    CliProcess process({"--progress", "search"}, environment());
    ASSERT_TRUE(process.waitForError("шаг 3 из 63"));
    const auto start = Clock::now();
    process.signal(SIGINT);
    const CliResult r = process.finish();
    EXPECT_LT(millisecondsSince(start), 500);
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.out, "Поиск остановлен.\n");
    // Only probes went out, each whole.
    for (std::uint8_t byte : sim->bytesReceived())
        EXPECT_EQ(byte, 0x05);

    CliProcess json({"--progress", "--json", "search"}, environment());
    ASSERT_TRUE(json.waitForError("шаг 1 из 63"));
    json.signal(SIGINT);
    const CliResult stopped = json.finish();
    EXPECT_EQ(stopped.status, 130);
    EXPECT_NE(stopped.out.find("\"stopped\":true"), std::string::npos) << stopped.out;
}

// Ctrl+C while the register is about to announce its reply: the operator's stop, not the
// register's silence, is what the tool reports.
TEST_F(CliTest, CtrlCDuringAQueryIsReportedAsAStopNotAsARegisterFault) {
    struct Case {
        std::vector<std::string> arguments;
        std::string out; // "" : JSON, checked by its fields
    };
    for (const Case &c :
         {Case{{"status"}, "Обмен остановлен.\n"}, Case{{"connect"}, "Обмен остановлен.\n"},
          Case{{"--json", "status"}, ""}}) {
        auto sim = registerOn({"--fault", "enq-delay=20000"});
        CliProcess process(c.arguments, environment());
        // The tool has sent its frame and answered the register's ACK with EOT.
        ASSERT_TRUE(SimProcess::waitUntil([&] {
            const std::vector<std::uint8_t> bytes = sim->bytesReceived();
            return !bytes.empty() && bytes.back() == 0x04;
        }));
        process.signal(SIGINT);
        const CliResult r = process.finish();
        EXPECT_EQ(r.status, 130) << c.arguments.back();
        if (!c.out.empty()) {
            EXPECT_EQ(r.out, c.out) << c.arguments.back();
            continue;
        }
        for (const char *field : {"\"stopped\":true", "\"ran\":false", "\"exitStatus\":130"})
            EXPECT_NE(r.out.find(field), std::string::npos) << field << " in " << r.out;
        EXPECT_EQ(r.out.find("Нет данных от ФР"), std::string::npos) << r.out;
    }
}

class CliPrintStopTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        file = (root / "receipt.txt").string();
        std::ofstream out(file);
        for (int i = 1; i <= kLines; ++i)
            out << "Строка образца чека номер " << i << "\n";
        // At 2400 bit/s a line takes a noticeable time on the wire.
        sim = registerOn({"--speed", "2400", "--pace"});
    }
    static constexpr int kLines = 12;
    std::string file;
    std::unique_ptr<SimProcess> sim;
};

TEST_F(CliPrintStopTest, TheFirstCtrlCFinishesTheLineBeingPrinted) {
    CliProcess process({"--progress", "--json", "--speed", "2400", "print", file}, environment());
    ASSERT_TRUE(process.waitForError("строка 2 из 12"));
    process.signal(SIGINT);
    const CliResult r = process.finish();
    EXPECT_EQ(r.status, 130) << r.err;
    EXPECT_NE(r.err.find("остановится после текущей строки"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"stopped\":true"), std::string::npos) << r.out;
    // Every line begun was printed whole and answered; none followed.
    const std::size_t printed = sim->tapeLines().size();
    EXPECT_GE(printed, 2u);
    EXPECT_LT(printed, static_cast<std::size_t>(kLines));
    EXPECT_NE(r.out.find("\"stopped\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"sent\":" + std::to_string(printed) + ",\"receipt\""), std::string::npos)
        << r.out;
    EXPECT_EQ(r.err.find("строка " + std::to_string(printed + 1) + " из"), std::string::npos)
        << r.err;
}

TEST_F(CliPrintStopTest, ASecondCtrlCStopsAtOnce) {
    CliProcess process({"--progress", "--speed", "2400", "print", file}, environment());
    ASSERT_TRUE(process.waitForError("строка 2 из 12"));
    process.signal(SIGINT);
    ASSERT_TRUE(process.waitForError("ещё раз Ctrl+C"));
    const auto start = Clock::now();
    process.signal(SIGINT);
    const CliResult r = process.finish();
    EXPECT_LT(millisecondsSince(start), 500);
    EXPECT_EQ(r.status, 130);
    EXPECT_LE(sim->tapeLines().size(), 2u);
    // The last word on standard error says how far the job got.
    const std::string lastLine = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
    EXPECT_TRUE(lastLine.starts_with("tarvel-cli: Печать остановлена. Напечатано строк: "))
        << r.err;
    EXPECT_NE(lastLine.find(" из 12"), std::string::npos) << r.err;
}

} // namespace
} // namespace tarvel::testing
