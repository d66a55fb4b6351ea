// --timeout's deadline on its own thread: it stops the exchange when it passes, never after the
// run has ended, and calls the blocked-run handler only while one is set. Also run under
// ThreadSanitizer (scripts/test).
#include <gtest/gtest.h>

#include <atomic>

#include "cli/run_deadline.h"
#include "link/stop_signal.h"

namespace tarvel::cli {
namespace {

TEST(RunDeadline, RequestsTheStopWhenItPasses) {
    StopSignal stop;
    const RunDeadline deadline(0.05, stop);
    EXPECT_TRUE(stop.waitFor(10000));
    EXPECT_TRUE(deadline.expired());
}

TEST(RunDeadline, ARunThatEndsFirstIsNeverStopped) {
    StopSignal stop;
    {
        const RunDeadline deadline(0.2, stop);
        EXPECT_FALSE(deadline.expired());
    }
    // The watch ended with the run: the deadline's moment passes unnoticed.
    EXPECT_FALSE(stop.waitFor(400));
}

TEST(RunDeadline, NoSecondsMeansNoDeadline) {
    StopSignal stop;
    const RunDeadline deadline(0, stop);
    EXPECT_FALSE(stop.waitFor(100));
    EXPECT_FALSE(deadline.expired());
}

TEST(RunDeadline, CallsTheBlockedHandlerOnlyWhileItIsSet) {
    for (const bool keepHandler : {true, false}) {
        StopSignal stop;
        std::atomic<int> calls{0};
        {
            RunDeadline deadline(0.05, stop);
            deadline.setBlockedHandler([&calls] { ++calls; });
            if (!keepHandler) deadline.setBlockedHandler({});
            EXPECT_TRUE(stop.waitFor(10000));
        }
        EXPECT_EQ(calls.load(), keepHandler ? 1 : 0);
    }
}

} // namespace
} // namespace tarvel::cli
