// tarvel-cli's trace file and its terminal output against hostile names: the trace is opened
// only for a command line that holds, only as a regular file, and its first failed write is
// told once while the exchange goes on; a port name's control characters reach neither the
// terminal nor the trace raw.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli/cli_fixture.h"
#include "support/file_contents.h"

namespace tarvel::testing {
namespace {

// Moves on by one character, not by the length of `part`, so overlapping matches count: "aa" is
// found twice in "aaa". An empty `part` matches at every position and at the end, giving
// text.size() + 1.
long countOf(const std::string &text, const std::string &part) {
    long count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(CliTest, ARefusedCommandLineCreatesNoTraceFile) {
    const std::filesystem::path trace = root / "trace.log";
    // All rows name the same trace path, so a file left behind by one row fails the rows after it
    // too. `missing.txt` is not created here, which makes the last row a well-formed command line
    // whose input is absent.
    const struct {
        std::vector<std::string> arguments;
        int status;
    } refused[] = {
        {{"--speed", "fast", "--trace", trace.string(), "status"}, 64},
        {{"--speed", "-9600", "--trace", trace.string(), "status"}, 64},
        {{"--trace", trace.string(), "print", (root / "missing.txt").string()}, 66},
    };
    for (const auto &c : refused) {
        const CliResult r = run(c.arguments);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_FALSE(std::filesystem::exists(trace)) << r.err;
    }
}

TEST_F(CliTest, ATraceOnAPipeOrADeviceIsRefusedAtOnce) {
    auto sim = registerOn({"--speed", "9600"});
    const std::filesystem::path fifo = root / "fifo";
    // Nothing here opens the fifo for reading, so a plain blocking open for writing would wait for
    // a reader instead of failing.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const auto &[path, why] : {std::pair<std::string, std::string>{fifo.string(), "это канал"},
                                    {"/dev/full", "это устройство"}}) {
        const CliResult r = run({"--speed", "9600", "--trace", path, "status"});
        EXPECT_EQ(r.status, 73) << r.err;
        EXPECT_NE(r.err.find(path + ": " + why), std::string::npos) << r.err;
        // One register serves both passes, so a byte sent during either run shows up here.
        EXPECT_TRUE(sim->bytesReceived().empty()) << "nothing sent";
    }
}

TEST_F(CliTest, AFailedTraceWriteIsToldOnceAndTheExchangeGoesOn) {
    auto sim = registerOn({"--speed", "9600"});
    const std::filesystem::path trace = root / "trace.log";
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Only the soft limit is lowered; the hard one stays, so the saved value can be put back
    // without privileges.
    rlimit small = saved;
    small.rlim_cur = 200; // the header and a line or two
    if (::setrlimit(RLIMIT_FSIZE, &small) != 0) GTEST_SKIP() << "cannot lower the file-size limit";
    // By default SIGXFSZ kills a process that writes past the limit; ignored, it lets the write
    // fail with EFBIG. The child inherits both this and the limit when it is spawned, so they are
    // set before the constructor runs and can be restored right after it.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN); // kept ignored across exec
    CliProcess process({"--speed", "9600", "--trace", trace.string(), "--quiet", "status"},
                       environment());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    const CliResult r = process.finish();

    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(countOf(r.err, "журнал обмена больше не пишется"), 1) << r.err;
    EXPECT_NE(r.err.find(trace.string() + ": файл слишком большой"), std::string::npos) << r.err;
    const std::string text = fileContents(trace);
    EXPECT_LE(text.size(), 200u);
    // A write that crosses the limit is cut short, not refused: with 150 bytes in the file, an
    // 80-byte line would leave 50 of its bytes. Ending in a newline shows that no such piece
    // remains.
    EXPECT_TRUE(!text.empty() && text.back() == '\n') << "no line cut off: " << text;
}

TEST_F(CliTest, ANewTraceIsTheOperatorsAloneAndNamesTheProcess) {
    auto sim = registerOn({"--speed", "9600"});
    const std::filesystem::path trace = root / "trace.log";
    const CliResult r = run({"--speed", "9600", "--trace", trace.string(), "--quiet", "status"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct stat info {};
    ASSERT_EQ(::stat(trace.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::vector<std::string> lines = outputLines(fileContents(trace));
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(", процесс "), std::string::npos) << lines[0];
}

TEST_F(CliTest, APortNamesControlCharactersAreShownEscaped) {
    const std::filesystem::path trace = root / "trace.log";
    // ESC [2J clears a terminal, and the text after the newline imitates a trace line.
    const std::string name = "COM\x1b[2J\n     0 мс  →  forged";
    const CliResult r = run({"--port", name, "--trace", trace.string(), "status"});
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("COM\\x1b[2J\\n     0 мс  →  forged"), std::string::npos) << r.err;
    const std::string text = fileContents(trace);
    EXPECT_EQ(text.find('\x1b'), std::string::npos) << text;
    // Written raw, the newline would put the imitation at the start of a line of its own.
    for (const std::string &line : outputLines(text))
        EXPECT_FALSE(line.starts_with("     0 мс  →  forged")) << "a forged line: " << text;
    // Keeps the checks above from passing merely because the trace is empty or leaves the name
    // out.
    EXPECT_NE(text.find("COM\\x1b[2J\\n"), std::string::npos) << text;
}

} // namespace
} // namespace tarvel::testing
