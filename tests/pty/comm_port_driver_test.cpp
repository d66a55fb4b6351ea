// The serial port on real pseudo-terminals: line settings, time-outs, the idle drain, refusals
// of things that are not terminals, exclusive use and a device that hangs up.
#include "link/comm_port_driver.h"
#include "support/open_watch.h"
#include "support/pty_pair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using tarvel::PortOpenFailure;
using tarvel::TCommPortDriver;
using tarvel::testing::OpenWatch;
using tarvel::testing::PtyPair;

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds on the steady clock, so a change of the system time cannot disturb a
// measurement. The cast truncates: 199.9 ms counts as 199 and would miss a lower bound of 200.
long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The template is a writable array because mkdtemp puts the real name in place of the X's. The
// destructor removes the directory with whatever a test left in it.
struct TempDir {
    fs::path path;
    TempDir() {
        char tmpl[] = "/tmp/tarvel-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Gives each test its own pseudo-terminal pair with the port already open at 9600. `pty` is
// declared before `port`, so the port is destroyed first, while its terminal still exists.
class OpenPort : public ::testing::Test {
protected:
    void SetUp() override {
        port.setPortNameContext({});
        port.setPortName(pty.slavePath());
        port.setBaudRateValue(9600);
        ASSERT_TRUE(port.Connect());
    }
    PtyPair pty;
    TCommPortDriver port;
};

TEST_F(OpenPort, LineIsRaw8N1AtTheChosenSpeedWithoutFlowControl) {
    termios tio = pty.slaveSettings();
    EXPECT_EQ(cfgetospeed(&tio), B9600);
    EXPECT_EQ(cfgetispeed(&tio), B9600);
    // CSIZE is a mask of several bits, so the masked value is compared with CS8 as a whole; a
    // plain bit test would also accept other sizes.
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_TRUE(tio.c_cflag & CLOCAL);
    EXPECT_TRUE(tio.c_cflag & CREAD);
    // Any of these would swallow or change bytes: IXON consumes 0x11 and 0x13, ICRNL turns 0x0D
    // into 0x0A, ISTRIP clears the top bit.
    EXPECT_FALSE(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP));
    // ICANON would hold bytes back until a line ends, and ISIG would turn 0x03 into a signal.
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(tio.c_oflag & OPOST);
}

TEST_F(OpenPort, EveryByteValuePassesBothWays) {
    std::vector<std::uint8_t> all(256);
    for (int i = 0; i < 256; ++i)
        all[i] = static_cast<std::uint8_t>(i);
    for (std::uint8_t b : all)
        ASSERT_TRUE(port.SendByte(b));
    std::vector<std::uint8_t> got;
    // A read may return only part of the bytes, so the parts are collected until all 256 are
    // there; an empty read ends the test instead of looping forever.
    while (got.size() < all.size()) {
        auto more = pty.read(1000);
        ASSERT_FALSE(more.empty());
        got.insert(got.end(), more.begin(), more.end());
    }
    EXPECT_EQ(got, all);

    pty.write(all);
    for (int i = 0; i < 256; ++i) {
        // Preset to a wrong value, so a read that reports success without storing a byte fails the
        // comparison (except at i = 238, which is 0xEE itself).
        std::uint8_t b = 0xEE;
        ASSERT_TRUE(port.ReadByte(b));
        EXPECT_EQ(b, i);
    }
}

TEST_F(OpenPort, ReadGivesUpJustAfterTheInputTimeoutAndKeepsTheVariable) {
    std::uint8_t b = 0x5A;
    auto start = Clock::now();
    EXPECT_FALSE(port.ReadByte(b));
    auto elapsed = msSince(start);
    EXPECT_EQ(b, 0x5A);
    EXPECT_GE(elapsed, 200);
    EXPECT_LT(elapsed, 1000);
    EXPECT_FALSE(port.readingMarkRaised());
}

TEST_F(OpenPort, UnansweredReadCostsAlmostNoProcessorTime) {
    // RUSAGE_SELF counts the processor time of the whole process, user and system, and not the
    // time spent asleep.
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::uint8_t b = 0;
    for (int i = 0; i < 3; ++i)
        port.ReadByte(b);
    getrusage(RUSAGE_SELF, &after);
    auto cpuMs = [](const rusage &r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 +
               (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
    };
    // 600 ms of waiting; a spinning wait would burn all of it.
    EXPECT_LT(cpuMs(after) - cpuMs(before), 100.0);
}

TEST_F(OpenPort, ASendThatMakesNoProgressGivesUpAfterTheOutputTimeoutWithoutSpinning) {
    // The register's end reads nothing: the line's buffers fill, then a send must wait.
    int sent = 0;
    // The cap of 1,048,576 bytes ends the test with a failure if sends go on succeeding.
    while (sent < 1 << 20) {
        auto start = Clock::now();
        rusage before{}, after{};
        // Sampled anew before each send, so the limits below apply to the one send that fails and
        // not to the filling before it.
        getrusage(RUSAGE_SELF, &before);
        bool ok = port.SendByte(0x41);
        getrusage(RUSAGE_SELF, &after);
        if (ok) {
            ++sent;
            continue;
        }
        auto elapsed = msSince(start);
        EXPECT_GE(elapsed, 500);
        EXPECT_LT(elapsed, 2000);
        double cpuMs = (after.ru_utime.tv_sec - before.ru_utime.tv_sec + after.ru_stime.tv_sec -
                        before.ru_stime.tv_sec) *
                           1000.0 +
                       (after.ru_utime.tv_usec - before.ru_utime.tv_usec + after.ru_stime.tv_usec -
                        before.ru_stime.tv_usec) /
                           1000.0;
        EXPECT_LT(cpuMs, 100.0);
        // A time-out alone leaves the port open, unlike the hang-up tested further down.
        EXPECT_TRUE(port.Connected());
        return;
    }
    FAIL() << "the line never filled";
}

TEST_F(OpenPort, AByteIsTakenTheMomentItArrives) {
    // The delay lets the read start waiting before the byte comes. A read that looked again only
    // at its 200 ms time-out would exceed the 190 ms bound.
    std::thread later([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        pty.write({0x06});
    });
    std::uint8_t b = 0;
    auto start = Clock::now();
    EXPECT_TRUE(port.ReadByte(b));
    auto elapsed = msSince(start);
    later.join();
    EXPECT_EQ(b, 0x06);
    EXPECT_LT(elapsed, 190); // well before the time-out
}

TEST_F(OpenPort, QueuedBytesAreReadInOrderOneAtATime) {
    pty.write({0x0A, 0x06});
    std::uint8_t b = 0;
    ASSERT_TRUE(port.ReadByte(b));
    EXPECT_EQ(b, 0x0A);
    ASSERT_TRUE(port.ReadByte(b));
    EXPECT_EQ(b, 0x06);
}

TEST_F(OpenPort, IdleDrainThrowsAwayWhatArrivedBetweenExchanges) {
    pty.write({0x41, 0x42, 0x43});
    // Without this wait the drain could run before the bytes reach the slave's queue, and the read
    // below would then find them.
    ASSERT_TRUE(pty.waitQueuedForSlave(3));
    port.drainIdle();
    std::uint8_t b = 0;
    EXPECT_FALSE(port.ReadByte(b));
}

TEST_F(OpenPort, SpeedChangeWhileOpenTakesEffectAndEmptiesTheQueue) {
    pty.write({0x41});
    ASSERT_TRUE(pty.waitQueuedForSlave(1));
    std::uint8_t b = 0;
    // Set without reconnecting: the open line must take the new speed at once, and the 0x41
    // already queued must be gone.
    port.setBaudRateValue(4800);
    termios tio = pty.slaveSettings();
    EXPECT_EQ(cfgetospeed(&tio), B4800);
    EXPECT_FALSE(port.ReadByte(b));
}

TEST_F(OpenPort, ConnectOnAnOpenPortKeepsItAndIgnoresANewName) {
    port.setPortName("/dev/does-not-exist");
    EXPECT_TRUE(port.Connect());
    EXPECT_EQ(port.devicePath(), pty.slavePath());
    EXPECT_TRUE(port.SendByte(0x05));
    // The byte comes out of the original pair, which shows that the port still uses the old device
    // despite its new name.
    EXPECT_EQ(pty.read(1000), std::vector<std::uint8_t>{0x05});
}

TEST_F(OpenPort, ASecondOpenerIsRefusedWhileThePortIsHeld) {
    TCommPortDriver second;
    second.setPortNameContext({});
    second.setPortName(pty.slavePath());
    EXPECT_FALSE(second.Connect());
    EXPECT_EQ(second.lastOpenFailure().kind, PortOpenFailure::Kind::Busy);
    port.Disconnect();
    // The same object that was refused connects once the holder lets go, so an earlier Busy does
    // not stick.
    EXPECT_TRUE(second.Connect());
}

TEST_F(OpenPort, AHungUpDeviceFailsAtOnceAndTheNextConnectReopens) {
    // Closing the master is what hangs up the line; the port's own descriptor stays open until the
    // driver notices.
    pty.closeOwnSlave();
    pty.closeMaster();
    std::uint8_t b = 0x11;
    auto start = Clock::now();
    EXPECT_FALSE(port.ReadByte(b));
    EXPECT_FALSE(port.SendByte(0x05));
    port.drainIdle();
    // The bound for all three calls together is below a single 200 ms read time-out, so none of
    // them may wait it out.
    EXPECT_LT(msSince(start), 150);
    EXPECT_EQ(b, 0x11);
    EXPECT_FALSE(port.Connected());

    PtyPair fresh;
    // The new name takes effect here because the hang-up has already ended the connection, with no
    // Disconnect call.
    port.setPortName(fresh.slavePath());
    EXPECT_TRUE(port.Connect());
    EXPECT_TRUE(port.SendByte(0x05));
    EXPECT_EQ(fresh.read(1000), std::vector<std::uint8_t>{0x05});
}

TEST(ClosedPort, SendAndReadFailAtOnce) {
    TCommPortDriver port;
    port.setPortNameContext({});
    port.setPortName("/dev/tarvel-no-such-port");
    EXPECT_FALSE(port.Connect());
    EXPECT_FALSE(port.Connected());
    EXPECT_EQ(port.lastOpenFailure().kind, PortOpenFailure::Kind::NoSuchPort);
    std::uint8_t b = 0x33;
    auto start = Clock::now();
    EXPECT_FALSE(port.SendByte(0x05));
    EXPECT_FALSE(port.ReadByte(b));
    // Far below both the 200 ms read and the 500 ms send time-out: a closed port must not wait at
    // all.
    EXPECT_LT(msSince(start), 50);
    EXPECT_EQ(b, 0x33);
}

TEST(ClosedPort, SpeedsTheLineCannotTakeAreRefusedBeforeThePortIsOpened) {
    PtyPair pty;
    // The first three are not speeds termios defines; 9600 is the counter-check that the watch
    // does see an open when one happens.
    for (std::uint32_t speed : {0u, 12345u, 4294967295u, 9600u}) {
        // On a real port the open alone raises DTR and RTS: a bad speed must not get that far.
        OpenWatch watch(pty.slavePath());
        TCommPortDriver port;
        port.setPortNameContext({});
        port.setPortName(pty.slavePath());
        port.setBaudRateValue(speed);
        bool good = speed == 9600u;
        EXPECT_EQ(port.Connect(), good) << speed;
        EXPECT_EQ(port.lastOpenFailure().kind,
                  good ? PortOpenFailure::Kind::None : PortOpenFailure::Kind::BadSpeed)
            << speed;
        EXPECT_EQ(watch.opened(), good) << speed;
    }
}

TEST(ClosedPort, ThingsThatAreNotTerminalsAreNeverOpenedOrTouched) {
    TempDir dir;
    fs::path file = dir.path / "receipt.txt";
    // The temporary stream closes at the end of this statement, so the text is on file before its
    // modification time is taken.
    std::ofstream(file) << "keep me";
    struct stat before {};
    stat(file.c_str(), &before);
    fs::path fifo = dir.path / "pipe";
    mkfifo(fifo.c_str(), 0600);

    // In order: a regular file, a directory, a FIFO, a character device that is no terminal, a
    // missing name, and a path whose first part is longer than a file name may be.
    for (const std::string &path :
         {file.string(), dir.path.string(), fifo.string(), std::string("/dev/null"),
          (dir.path / "absent").string(), std::string(4000, 'x') + "/y"}) {
        TCommPortDriver port;
        port.setPortNameContext({});
        port.setPortName(path);
        EXPECT_FALSE(port.Connect()) << path;
        EXPECT_FALSE(port.SendByte(0x05));
    }
    struct stat after {};
    stat(file.c_str(), &after);
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "keep me");
    // Even rewriting the same text would move the modification time, so seconds and nanoseconds
    // are compared as well as the content.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // A refused connect must not create the missing file either.
    EXPECT_FALSE(fs::exists(dir.path / "absent"));
}

} // namespace
