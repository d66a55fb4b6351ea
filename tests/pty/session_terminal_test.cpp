// Terminals that are no register's line under any name: the operator's own terminal as
// /dev/pts/N (a pseudo-terminal made the controlling terminal of a child's session), and the
// terminal the kernel writes its console to. Refused with the reason before anything is sent or
// any setting changed.
#include "link/comm_port_driver.h"
#include "link/device_check.h"
#include "link/port_failure_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using Kind = tarvel::PortOpenFailure::Kind;

namespace {

// A terminal as a shell has it: canonical, echoing.
struct ShellTerminal {
    int master = -1, slave = -1;
    std::string path;
    ShellTerminal() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty");
        path = name;
    }
    ~ShellTerminal() {
        ::close(master);
        if (slave >= 0) ::close(slave);
    }
    std::size_t pendingBytes() const {
        pollfd p{master, POLLIN, 0};
        return ::poll(&p, 1, 50) > 0 ? 1 : 0;
    }
    termios settings() const {
        termios tio{};
        tcgetattr(master, &tio);
        return tio;
    }
};

// Connects to `path` from a child that made `terminal` its session's controlling terminal, as
// "tarvel-cli --port $(tty)" typed in a shell; returns the child's verdict.
std::string connectFromTheTerminalsSession(const ShellTerminal &terminal) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        std::string verdict;
        if (::setsid() < 0 || ::ioctl(terminal.slave, TIOCSCTTY, 0) != 0) {
            verdict = "could not take the terminal";
        } else {
            tarvel::TCommPortDriver port;
            port.setPortNameContext({});
            port.setPortName(terminal.path);
            port.setBaudRateValue(9600);
            if (port.Connect()) {
                verdict = "connected";
            } else {
                const tarvel::PortOpenFailure &failure = port.lastOpenFailure();
                verdict = failure.kind == Kind::NotATerminal ? "refused: " : "other: ";
                verdict += tarvel::portFailureText(failure, terminal.path, 9600);
            }
        }
        [[maybe_unused]] ssize_t written = ::write(channel[1], verdict.data(), verdict.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string verdict;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        verdict.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return verdict;
}

TEST(SessionTerminal, TheOperatorsOwnTerminalIsRefusedUnderItsPtsName) {
    ShellTerminal terminal;
    const termios before = terminal.settings();
    EXPECT_EQ(connectFromTheTerminalsSession(terminal),
              "refused: «" + terminal.path +
                  "» — не последовательный порт: это управляющий терминал сеанса: в нём работает "
                  "командная оболочка");
    EXPECT_EQ(terminal.pendingBytes(), 0u) << "nothing sent into the shell";
    const termios after = terminal.settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag) << "the shell's terminal left as it was";
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_TRUE(after.c_lflag & ICANON);
}

TEST(SessionTerminal, AnotherTerminalIsALineForThisSession) {
    ShellTerminal terminal;
    tarvel::TCommPortDriver port;
    port.setPortNameContext({});
    port.setPortName(terminal.path);
    port.setBaudRateValue(9600);
    EXPECT_TRUE(port.Connect()) << tarvel::portFailureText(port.lastOpenFailure(), terminal.path,
                                                           9600);
}

// A shell of another user's session: a child that made `terminal` its controlling terminal
// (as another user when the test runs as root) and holds it until it is let go.
class OtherSession {
public:
    explicit OtherSession(const ShellTerminal &terminal) {
        int ready[2], release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) throw std::runtime_error("pipe");
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            constexpr uid_t kColleague = 4343;
            char verdict = 'y';
            if (::setsid() < 0) verdict = 's';
            if (verdict == 'y' && ::geteuid() == 0 &&
                (::setresgid(kColleague, kColleague, kColleague) != 0 ||
                 ::setresuid(kColleague, kColleague, kColleague) != 0))
                verdict = 'u';
            if (verdict == 'y' && ::ioctl(terminal.slave, TIOCSCTTY, 0) != 0) verdict = 't';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &verdict, 1);
            char ignored;
            n = ::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char verdict = 0;
        taken_ = ::read(ready[0], &verdict, 1) == 1 && verdict == 'y';
        ::close(ready[0]);
    }
    ~OtherSession() { end(); }
    bool taken() const { return taken_; }
    void end() {
        if (child_ <= 0) return;
        ::close(release_);
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool taken_ = false;
};

std::string connectTyped(const std::string &path) {
    tarvel::TCommPortDriver port;
    port.setPortNameContext({});
    port.setPortName(path);
    port.setBaudRateValue(9600);
    if (port.Connect()) return "connected";
    return tarvel::portFailureText(port.lastOpenFailure(), path, 9600);
}

// "tarvel-cli --port /dev/pts/3" where pts/3 is a colleague's shell: the kernel names a
// terminal's session only to that session, so the check looks through the process table. Once
// the shell has gone, the same terminal is a line like any other.
TEST(SessionTerminal, AnotherSessionsTerminalIsRefusedUnderATypedPath) {
    ShellTerminal terminal;
    const termios before = terminal.settings();
    OtherSession shell(terminal);
    ASSERT_TRUE(shell.taken()) << "the child could not make the terminal its own";
    EXPECT_EQ(connectTyped(terminal.path),
              "«" + terminal.path +
                  "» — не последовательный порт: это управляющий терминал сеанса: в нём работает "
                  "командная оболочка");
    EXPECT_EQ(terminal.pendingBytes(), 0u) << "nothing sent into the shell";
    EXPECT_EQ(terminal.settings().c_lflag, before.c_lflag) << "the shell's terminal untouched";
    shell.end();
    EXPECT_EQ(connectTyped(terminal.path), "connected");
}

// A sysfs of the test's own in which the pseudo-terminal is a tty device the kernel may name as
// its console.
struct FakeSysfs {
    fs::path root;
    FakeSysfs(const std::string &device, const std::string &name) {
        char pattern[] = "/tmp/tarvel-sysfs-XXXXXX";
        root = ::mkdtemp(pattern);
        struct stat node {};
        ::stat(device.c_str(), &node);
        const fs::path folder = root / "devices/virtual/tty" / name;
        fs::create_directories(folder);
        fs::create_directories(root / "class/tty/console");
        fs::create_directories(root / "dev/char");
        fs::create_symlink(root / "class/tty", folder / "subsystem");
        fs::create_symlink(folder, root / "dev/char" /
                                       (std::to_string(major(node.st_rdev)) + ":" +
                                        std::to_string(minor(node.st_rdev))));
    }
    ~FakeSysfs() { fs::remove_all(root); }
    void activeConsoles(const std::string &names) {
        std::ofstream(root / "class/tty/console/active") << names << "\n";
    }
};

TEST(SessionTerminal, TheKernelsActiveConsoleIsRefusedBeforeItIsOpened) {
    ShellTerminal terminal;
    FakeSysfs sysfs(terminal.path, "ttyS7");
    sysfs.activeConsoles("tty0 ttyS7");
    const tarvel::DeviceCheck check = tarvel::checkSerialDevice(terminal.path, sysfs.root);
    EXPECT_EQ(check.refusal, Kind::NotATerminal);
    EXPECT_EQ(check.reason, "это системная консоль");

    sysfs.activeConsoles("tty0 ttyS1");
    EXPECT_EQ(tarvel::checkSerialDevice(terminal.path, sysfs.root).refusal, Kind::None);
}

} // namespace
