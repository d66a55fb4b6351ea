// The wake-up the exchange's thread gives the window's: a wake from another thread is seen by
// the waiting side, stays until cleared, and any number of wakes never block the waker.
#include <gtest/gtest.h>

#include <thread>

#include "link/wake_signal.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <poll.h>
#endif

namespace tarvel {
namespace {

// Whether the event loop's notifier would fire within `ms`.
bool woken(const WakeSignal &signal, int ms) {
#ifdef _WIN32
    return WaitForSingleObject(signal.waitHandle(), static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
#else
    pollfd p{signal.pollDescriptor(), POLLIN, 0};
    return poll(&p, 1, ms) == 1 && (p.revents & POLLIN);
#endif
}

TEST(WakeSignal, AWakeFromAnotherThreadStaysUntilCleared) {
    WakeSignal signal;
    EXPECT_FALSE(woken(signal, 0));
    std::thread waker([&signal] { signal.wake(); });
    EXPECT_TRUE(woken(signal, 10000));
    waker.join();
    EXPECT_TRUE(woken(signal, 0)) << "watched again before the clear, it fires again";
    signal.clear();
    EXPECT_FALSE(woken(signal, 0));
    signal.wake(); // a wake after the clear wakes again
    EXPECT_TRUE(woken(signal, 0));
}

TEST(WakeSignal, ManyWakesNeverBlockAndOneClearEndsThem) {
    WakeSignal signal;
    // Far more than a pipe holds: a wake that finds the waiter awake already must not block.
    std::thread waker([&signal] {
        for (int i = 0; i < 200000; ++i)
            signal.wake();
    });
    waker.join();
    EXPECT_TRUE(woken(signal, 0));
    signal.clear();
    EXPECT_FALSE(woken(signal, 0));
}

} // namespace
} // namespace tarvel
