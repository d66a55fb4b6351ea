// The stop signal's event: a request from another thread ends a wait at once, and a reset
// makes the next wait run its full time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "link/stop_signal.h"

namespace tarvel {
namespace {

using Clock = std::chrono::steady_clock;

TEST(WindowsStopSignal, ARequestFromAnotherThreadEndsAWaitAtOnce) {
    StopSignal stop;
    ASSERT_NE(stop.waitHandle(), nullptr);
    const auto start = Clock::now();
    std::thread requester([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop.request();
    });
    EXPECT_TRUE(stop.waitFor(10000));
    requester.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
    EXPECT_TRUE(stop.requested());
    EXPECT_TRUE(stop.waitFor(10000)); // still requested: at once
}

TEST(WindowsStopSignal, AfterAResetAWaitRunsItsTime) {
    StopSignal stop;
    stop.request();
    stop.reset();
    EXPECT_FALSE(stop.requested());
    const auto start = Clock::now();
    EXPECT_FALSE(stop.waitFor(100));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(95));
}

} // namespace
} // namespace tarvel
