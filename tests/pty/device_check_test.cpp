// Which devices the port opens: serial lines and pseudo-terminal slaves only, decided before
// anything is opened (watched with inotify), the very node that was checked, and no path around
// the port folder or through a NUL.
#include "link/comm_port_driver.h"
#include "link/device_check.h"
#include "support/open_watch.h"
#include "support/pty_pair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace fs = std::filesystem;
using tarvel::PortNameContext;
using tarvel::PortOpenFailure;
using tarvel::TCommPortDriver;
using tarvel::testing::OpenWatch;
using tarvel::testing::PtyPair;
using Kind = PortOpenFailure::Kind;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/tarvel-devices-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// What a connect did: the failure it reported and whether the device was opened at all.
struct Attempt {
    bool connected;
    Kind kind;
    bool opened;
    bool watched; // false when the device could not be watched (no read access to it)
};

Attempt connectTo(const std::string &name, const PortNameContext &context,
                  const std::string &watched, std::uint32_t speed = 9600) {
    OpenWatch watch(watched);
    TCommPortDriver port;
    port.setPortNameContext(context);
    port.setPortName(name);
    port.setBaudRateValue(speed);
    bool connected = port.Connect();
    Kind kind = port.lastOpenFailure().kind;
    port.Disconnect();
    return {connected, kind, watch.opened(), watch.watching()};
}

// A fake /dev and /sys: device nodes made with mknod (root only) and the sysfs links that say
// which subsystem each device number belongs to, laid out as the kernel lays them out.
class FakeDevices : public ::testing::Test {
protected:
    void SetUp() override {
        context.devRoot = (dir.path / "dev").string();
        context.sysRoot = (dir.path / "sys").string();
        fs::create_directories(dir.path / "dev");
        fs::create_directories(dir.path / "sys" / "dev" / "char");
        if (mknod((dir.path / "probe").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0)
            GTEST_SKIP() << "device nodes cannot be made here: " << std::strerror(errno);
    }

    // A node `name` with the numbers `major`:`minor`; `subsystem` empty: no sysfs node.
    std::string node(const std::string &name, unsigned major, unsigned minor,
                     const std::string &subsystem) {
        fs::path path = dir.path / "dev" / name;
        EXPECT_EQ(mknod(path.c_str(), S_IFCHR | 0600, makedev(major, minor)), 0);
        if (!subsystem.empty()) {
            fs::path sys = dir.path / "sys";
            fs::path device = sys / "devices" / "virtual" / subsystem / name;
            fs::create_directories(device);
            fs::create_directories(sys / "class" / subsystem);
            fs::create_symlink("../../../../class/" + subsystem, device / "subsystem");
            fs::create_symlink("../../devices/virtual/" + subsystem + "/" + name,
                               sys / "dev" / "char" /
                                   (std::to_string(major) + ":" + std::to_string(minor)));
        }
        return path.string();
    }

    TempDir dir;
    PortNameContext context;
};

TEST_F(FakeDevices, OnlyLinesOfTheTtySubsystemAreOpened) {
    struct Case {
        const char *name;
        unsigned major, minor;
        const char *subsystem;
        bool opened; // refused by the check (false), or opened and then found no terminal
    } cases[] = {
        {"null", 1, 3, "mem", false},
        {"watchdog", 10, 130, "misc", false},
        {"nosysfs", 1, 7, "", false}, // neither a line nor a pseudo-terminal slave
        {"tty", 5, 0, "tty", false},  // the controlling terminal
        {"console", 5, 1, "tty", false},
        {"ptmx", 5, 2, "tty", false}, // would make a new pseudo-terminal
        {"tty0", 4, 0, "tty", false}, // the virtual consoles
        {"tty63", 4, 63, "tty", false},
        // /dev/zero's numbers claimed by the tty subsystem: the check lets it through, so it is
        // opened, and found no terminal. This also shows that the watch sees an open.
        {"zero", 1, 5, "tty", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = node(c.name, c.major, c.minor, c.subsystem);
        Attempt attempt = connectTo(path, context, path);
        EXPECT_FALSE(attempt.connected);
        EXPECT_EQ(attempt.kind, Kind::NotATerminal);
        EXPECT_EQ(attempt.opened, c.opened);
    }
}

TEST_F(FakeDevices, APseudoTerminalSlaveNeedsNoSysfsNode) {
    PtyPair pty;
    Attempt attempt = connectTo(pty.slavePath(), context, pty.slavePath());
    EXPECT_TRUE(attempt.connected);
    EXPECT_TRUE(attempt.opened);
}

// The machine's own nodes are opened by other programs too (the tests running beside this one
// send their output to /dev/null), and the watch sees every open of the node. A stray open can
// fall into one attempt but hardly into each of three, while a connect that opens the node
// opens it every time. (FakeDevices shows the same on nodes of the test's own.)
TEST(MachineDevices, TheMachinesOwnNonLinesAreRefusedUnopened) {
    for (const char *path : {"/dev/null", "/dev/zero", "/dev/full", "/dev/urandom", "/dev/tty",
                             "/dev/ptmx", "/dev/console", "/dev/tty0"}) {
        SCOPED_TRACE(path);
        if (!fs::exists(path)) continue;
        bool openedEachTime = true;
        for (int i = 0; i < 3 && openedEachTime; ++i) {
            Attempt attempt = connectTo(path, {}, path);
            EXPECT_FALSE(attempt.connected);
            EXPECT_EQ(attempt.kind, Kind::NotATerminal);
            openedEachTime = attempt.watched && attempt.opened;
        }
        EXPECT_FALSE(openedEachTime);
    }
}

// A port-folder link swapped between the check and the open: the descriptor is closed again.
TEST(CheckedOpen, ANodeSwappedAfterTheCheckIsRefusedAndNotKept) {
    TempDir dir;
    PtyPair checkedPty, otherPty;
    std::ofstream(dir.path / "receipt.txt") << "keep me";
    fs::path link = dir.path / "COM1";

    for (const fs::path &swapIn : {fs::path(otherPty.slavePath()), dir.path / "receipt.txt"}) {
        SCOPED_TRACE(swapIn.string());
        fs::remove(link);
        fs::create_symlink(checkedPty.slavePath(), link);
        tarvel::DeviceCheck checked = tarvel::checkSerialDevice(link.string(), "/sys");
        ASSERT_EQ(checked.refusal, Kind::None);

        fs::path fresh = dir.path / "COM1.new";
        fs::create_symlink(swapIn, fresh);
        fs::rename(fresh, link);
        std::size_t before = openDescriptors();
        tarvel::OpenedDevice opened = tarvel::openCheckedDevice(link.string(), checked);
        EXPECT_EQ(opened.fd, -1);
        EXPECT_EQ(opened.refusal, Kind::NotATerminal);
        EXPECT_EQ(openDescriptors(), before);
    }
    std::ifstream in(dir.path / "receipt.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");

    // Unswapped, the same two steps open the line.
    fs::remove(link);
    fs::create_symlink(checkedPty.slavePath(), link);
    tarvel::OpenedDevice opened =
        tarvel::openCheckedDevice(link.string(), tarvel::checkSerialDevice(link.string(), "/sys"));
    ASSERT_GE(opened.fd, 0);
    close(opened.fd);
}

TEST(CheckedOpen, WithAPortFolderAPathReachesNothingOutsideIt) {
    TempDir dir;
    PtyPair pty;
    PortNameContext context;
    context.portDir = dir.path.string();
    fs::create_symlink(pty.slavePath(), dir.path / "COM1");
    const std::string escapes[] = {pty.slavePath(), (dir.path / "COM1").string(),
                                   "../" + dir.path.filename().string() + "/COM1"};
    for (const std::string &name : escapes) {
        SCOPED_TRACE(name);
        Attempt attempt = connectTo(name, context, pty.slavePath());
        EXPECT_FALSE(attempt.connected);
        EXPECT_EQ(attempt.kind, Kind::NoSuchPort);
        EXPECT_FALSE(attempt.opened);
    }
    EXPECT_TRUE(connectTo("COM1", context, pty.slavePath()).connected);
}

TEST(CheckedOpen, AMappedDeviceWithANulOpensNothing) {
    PtyPair pty;
    PortNameContext context;
    // The text before the NUL is a real terminal: it must not be opened in the mapping's place.
    context.mapping["COM3"] = pty.slavePath() + std::string(1, '\0') + "-other";
    Attempt attempt = connectTo("COM3", context, pty.slavePath());
    EXPECT_FALSE(attempt.connected);
    EXPECT_EQ(attempt.kind, Kind::NoSuchPort);
    EXPECT_FALSE(attempt.opened);
}

// Low-latency mode can only be seen on a real adapter (its latency timer drops to 1 ms while
// the port is open). A pseudo-terminal has no such mode: it refuses the request and must open
// and work exactly as before.
TEST(CheckedOpen, ATerminalWithoutLowLatencyModeOpensAsBefore) {
    PtyPair pty;
    serial_struct info{};
    int slave = open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    EXPECT_NE(ioctl(slave, TIOCGSERIAL, &info), 0);
    close(slave);

    TCommPortDriver port;
    port.setPortNameContext({});
    port.setPortName(pty.slavePath());
    ASSERT_TRUE(port.Connect()) << port.lastOpenFailure().systemText;
    EXPECT_TRUE(port.SendByte(0x05));
    EXPECT_EQ(pty.read(1000), std::vector<std::uint8_t>{0x05});
    port.Disconnect();
    EXPECT_TRUE(port.Connect());
}

} // namespace
