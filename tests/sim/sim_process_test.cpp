// The simulator as a process: publishing and withdrawing its port, sharing a folder, idling
// without using the processor, clearing an exclusive flag a killed tool left, refusing bad
// options and trace or tape files it must not write.
#include "sim/tool_side.h"
#include "support/case_names.h"
#include "support/sim_process.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

namespace tarvel::testing {
namespace {

namespace fs = std::filesystem;

// User plus system time the process has used, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

TEST(SimProcessLife, PublishesALinkToTheTerminalAndRemovesItOnStop) {
    for (int signal : {SIGTERM, SIGINT}) {
        SimProcess sim;
        ASSERT_TRUE(fs::is_symlink(sim.portPath()));
        EXPECT_EQ(fs::read_symlink(sim.portPath()).string().rfind("/dev/pts/", 0), 0u);
        // Only the port is in the folder: no temporary link is left behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(sim.portDir()), fs::directory_iterator()),
                  1);
        sim.sendSignal(signal);
        EXPECT_EQ(sim.stop(), 0);
        EXPECT_FALSE(fs::exists(fs::symlink_status(sim.portPath())));
    }
}

TEST(SimProcessLife, SeveralSimulatorsShareOneFolder) {
    SimProcess first({"--name", "COM1"});
    SimProcess second({"--name", "COM2", "--probe", "nak"}, first.portDir());
    ToolSide one(first.portPath());
    ToolSide two(second.portPath());
    one.send(ENQ);
    two.send(ENQ);
    EXPECT_EQ(one.read(1), Bytes{ACK});
    EXPECT_EQ(two.read(1), Bytes{NAK});
    EXPECT_EQ(second.stop(), 0);
    EXPECT_TRUE(fs::is_symlink(first.portPath()));
}

TEST(SimProcessLife, IdlesWithoutUsingTheProcessor) {
    SimProcess sim;
    {
        // The tool opens and closes the port; then nobody but the register holds the terminal.
        ToolSide tool(sim.portPath());
        tool.send(ENQ);
        ASSERT_EQ(tool.read(1), Bytes{ACK});
    }
    long before = cpuTicks(sim.pid());
    poll(nullptr, 0, 1000); // measuring idle time: nothing to wait for
    EXPECT_LE(cpuTicks(sim.pid()) - before, 5);
}

// Opens the terminal as an ordinary program would, in a child without CAP_SYS_ADMIN (with it,
// root opens an exclusive terminal anyway). 0 when it opened, else the open's errno. A refused
// open is no open at all for the simulator's count of openers.
int openAsOrdinaryProgram(const std::string &path) {
    pid_t child = fork();
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        if (syscall(SYS_capget, &header, caps) != 0) _exit(200);
        caps[CAP_SYS_ADMIN / 32].effective &= ~(1u << (CAP_SYS_ADMIN % 32));
        if (syscall(SYS_capset, &header, caps) != 0) _exit(201);
        int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        _exit(fd >= 0 ? 0 : errno);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimProcessLife, ClearsTheExclusiveFlagWhenTheLastOpenerClosesWithoutClearingIt) {
    SimProcess sim;
    // A killed tool's descriptor is closed by the system just like this: TIOCEXCL set, never
    // cleared by the tool.
    int tool = open(sim.portPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(tool, 0);
    ASSERT_EQ(ioctl(tool, TIOCEXCL), 0);
    ASSERT_EQ(openAsOrdinaryProgram(sim.portPath()), EBUSY);

    // Another opener (root may) comes and goes while the tool still holds the port: the flag
    // stays. The probe's answer shows the simulator has taken in that close.
    int other = open(sim.portPath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (other >= 0) {
        close(other);
        ToolSide line(sim.portPath()); // opened by root the same way; closed below
        line.send(ENQ);
        ASSERT_EQ(line.read(1), Bytes{ACK});
    }
    EXPECT_EQ(openAsOrdinaryProgram(sim.portPath()), EBUSY);

    close(tool);
    EXPECT_TRUE(SimProcess::waitUntil([&] { return openAsOrdinaryProgram(sim.portPath()) == 0; }));
}

TEST(SimProcessLife, RefusesBadOptions) {
    for (std::vector<std::string> options : {std::vector<std::string>{"--fault", "nonsense"},
                                             {"--fault", "frame-answer=1"},
                                             {"--speed", "12345"},
                                             {"--serial", "123"},
                                             {"--probe-at", "0=nak"},
                                             {"--bogus", "1"}})
        EXPECT_THROW(SimProcess{options}, std::runtime_error) << options[0] << " " << options[1];
}

struct OutputFileCase {
    const char *name;
    std::vector<std::string> options; // "@" stands for the test's folder
    bool starts;
};

void PrintTo(const OutputFileCase &c, std::ostream *out) {
    *out << c.name;
}

class SimOutputFiles : public ::testing::TestWithParam<OutputFileCase> {};

// In the folder: "old-trace" (an existing trace), "victim" (someone's file) and "link" to it.
TEST_P(SimOutputFiles, NeverFollowALinkNorOverwriteATraceUnlessAppending) {
    char pattern[] = "/tmp/tarvel-sim-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path folder = pattern;
    std::ofstream(folder / "old-trace") << "old\n";
    std::ofstream(folder / "victim") << "victim\n";
    fs::create_symlink(folder / "victim", folder / "link");
    std::vector<std::string> options = GetParam().options;
    for (std::string &option : options)
        if (option.front() == '@') option = (folder / option.substr(1)).string();

    bool started = false;
    try {
        SimProcess sim(options);
        started = true;
        ToolSide tool(sim.portPath());
        tool.send(ENQ);
        SimProcess::waitUntil([&] { return sim.bytesReceived().size() >= 1; });
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(started, GetParam().starts);
    auto read = [&](const char *name) {
        std::ifstream in(folder / name);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    EXPECT_EQ(read("victim"), "victim\n");
    EXPECT_TRUE(fs::is_symlink(folder / "link"));
    EXPECT_EQ(read("old-trace").rfind("old\n", 0), 0u) << "an existing trace keeps its lines";
    fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Files, SimOutputFiles,
    ::testing::Values(
        OutputFileCase{"traceOverAnExistingFile", {"--trace", "@old-trace"}, false},
        OutputFileCase{
            "traceAppendedToAnExistingFile", {"--trace", "@old-trace", "--trace-append"}, true},
        OutputFileCase{"traceThroughALink", {"--trace", "@link"}, false},
        OutputFileCase{"traceAppendedThroughALink", {"--trace", "@link", "--trace-append"}, false},
        OutputFileCase{"tapeThroughALink", {"--tape", "@link"}, false},
        OutputFileCase{"newTraceAndTape", {"--trace", "@new", "--tape", "@tape"}, true}),
    testing::CaseName{});

TEST(SimProcessLife, AnAppendedTraceGetsTheNewBytesAfterTheOldLines) {
    char pattern[] = "/tmp/tarvel-sim-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path trace = fs::path(pattern) / "trace.txt";
    std::ofstream(trace) << "0.000001 RX 05\n";
    {
        SimProcess sim({"--trace", trace.string(), "--trace-append"});
        ToolSide tool(sim.portPath());
        tool.send(ENQ);
        EXPECT_TRUE(SimProcess::waitUntil([&] { return sim.bytesReceived().size() >= 2; }));
        EXPECT_EQ(sim.bytesReceived(), (std::vector<std::uint8_t>{ENQ, ENQ}));
    }
    fs::remove_all(pattern);
}

} // namespace
} // namespace tarvel::testing
