// The runner that keeps an exchange off the window's thread: what the exchange posts runs on the
// window's thread in order, its end after everything it posted, and a closing window's stop
// runs both before it returns.
#include "fake_view.h"
#include "operator/exchange_runner.h"

#include <gtest/gtest.h>

#include <vector>

using tarvel::ExchangeRunner;
using tarvel::testing::FakeView;

namespace {

class ExchangeRunnerTest : public ::testing::Test {
protected:
    FakeView view;
    ExchangeRunner runner{
        [this](std::function<void()> call) { view.postToWindowThread(std::move(call)); }};
    std::vector<int> seen; // touched on the window's thread only
    bool done = false;
};

TEST_F(ExchangeRunnerTest, PostedCallsRunInOrderAndTheEndAfterThemAll) {
    constexpr int kPosts = 5000;
    ASSERT_TRUE(runner.start(
        [this] {
            for (int i = 0; i < kPosts; ++i)
                runner.post([this, i] { seen.push_back(i); });
        },
        [this] {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(kPosts)) << "the end came early";
            done = true;
        }));
    EXPECT_FALSE(runner.start([] {}, [] {})) << "one exchange at a time";
    ASSERT_TRUE(view.runUntil([this] { return done; }));
    EXPECT_FALSE(runner.running());
    for (int i = 0; i < kPosts; ++i)
        ASSERT_EQ(seen[static_cast<std::size_t>(i)], i);
}

TEST_F(ExchangeRunnerTest, StopAndWaitWakesTheExchangeAndRunsWhatItPostedAndItsEnd) {
    ASSERT_TRUE(runner.start(
        [this] {
            runner.post([this] { seen.push_back(1); });
            // Waits as a port does, until the stop wakes it.
            EXPECT_TRUE(runner.stopSignal().waitFor(60000));
            runner.post([this] { seen.push_back(2); });
        },
        [this] { done = true; }));
    const auto stopping = std::chrono::steady_clock::now();
    runner.stopAndWait(); // nothing pumped the window's thread
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, std::chrono::seconds(10));
    EXPECT_TRUE(done);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    EXPECT_FALSE(runner.running());
    // A wake-up still on its way finds nothing more to run.
    view.runUntil([] { return false; }, 50);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST_F(ExchangeRunnerTest, AStopAfterTheLineIsAFlagOfItsOwnAndANewExchangeClearsBoth) {
    ASSERT_TRUE(runner.start([] {}, [this] { done = true; }));
    runner.requestStopAfterLine();
    runner.requestStop();
    ASSERT_TRUE(view.runUntil([this] { return done; }));
    EXPECT_TRUE(runner.stopAfterLine().load());
    EXPECT_TRUE(runner.stopSignal().requested());
    bool stoppedAtStart = true;
    done = false;
    ASSERT_TRUE(runner.start(
        [this, &stoppedAtStart] {
            stoppedAtStart = runner.stopSignal().requested() || runner.stopAfterLine().load();
        },
        [this] { done = true; }));
    ASSERT_TRUE(view.runUntil([this] { return done; }));
    EXPECT_FALSE(stoppedAtStart);
}

} // namespace
