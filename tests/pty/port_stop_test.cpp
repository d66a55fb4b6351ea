// A stop request wakes the serial port's waits at once, on a real pseudo-terminal.
#include "link/comm_port_driver.h"
#include "link/stop_signal.h"
#include "support/pty_pair.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using tarvel::StopSignal;
using tarvel::TCommPortDriver;
using tarvel::testing::PtyPair;

// Checks that a stop request ends waits long before their time-outs. The fixture opens the port on
// a pseudo-terminal with 30-second time-outs and hands it the signal before connecting; tests then
// request the stop during a wait or ahead of the read. A request stays in force until reset, after
// which reads work again.
class StoppablePort : public ::testing::Test {
protected:
    void SetUp() override {
        port.setPortNameContext({});
        port.setPortName(pty.slavePath());
        port.setBaudRateValue(9600);
        // Waits far longer than the test may take: only the stop can end them in time.
        port.setTimings({.inputMs = 30000, .outputMs = 30000});
        port.setStopSignal(&stop);
        ASSERT_TRUE(port.Connect());
    }
    PtyPair pty;
    StopSignal stop;
    // Declared last so that it is destroyed first, while the signal it was given and the terminal
    // still exist.
    TCommPortDriver port;
};

TEST_F(StoppablePort, AStopEndsAWaitingReadAtOnce) {
    auto reading = std::async(std::launch::async, [this] {
        std::uint8_t byte = 0x55;
        const bool got = port.ReadByte(byte);
        return std::make_pair(got, byte);
    });
    // The read is waiting once the reading mark is up; then the stop comes.
    EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    const auto stoppedAt = Clock::now();
    stop.request();
    // The five seconds bound the check, not the thread: the future from std::async waits in its
    // destructor for the read to finish.
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_LT(Clock::now() - stoppedAt, std::chrono::seconds(1));
    const auto [got, byte] = reading.get();
    EXPECT_FALSE(got);
    EXPECT_EQ(byte, 0x55) << "a stopped read leaves the variable alone";
}

TEST_F(StoppablePort, AfterAStopReadsFailAtOnceUntilReset) {
    stop.request();
    std::uint8_t byte = 0;
    // With a byte already queued the read could succeed at once, so its failure comes from the
    // stop; the same byte is read after the reset.
    pty.write({0x06});
    ASSERT_TRUE(pty.waitQueuedForSlave(1));
    const auto start = Clock::now();
    EXPECT_FALSE(port.ReadByte(byte));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    stop.reset();
    EXPECT_TRUE(port.ReadByte(byte));
    EXPECT_EQ(byte, 0x06);
}

TEST(StopSignalWait, APauseEndsOnAStopFromAnotherThread) {
    StopSignal stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request();
    });
    const auto start = Clock::now();
    EXPECT_TRUE(stop.waitFor(30000));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    stopper.join();
    EXPECT_TRUE(stop.waitFor(0)) << "a stop stays requested until reset";
    stop.reset();
    EXPECT_FALSE(stop.waitFor(1));
}

} // namespace
