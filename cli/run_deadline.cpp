// The deadline's watching thread.
#include "cli/run_deadline.h"

#include "link/stop_signal.h"

namespace tarvel::cli {

RunDeadline::RunDeadline(double seconds, StopSignal &stop) : stop_(stop) {
    if (seconds <= 0) return;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(seconds));
    watcher_ = std::thread([this, deadline] { watch(deadline); });
}

RunDeadline::~RunDeadline() {
    {
        // The flag changes under the mutex so the watcher can't miss the wake-up between testing
        // finished_ and going to sleep. The lock is released before join(), since the watcher must
        // take it again to return.
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    wake_.notify_all();
    if (watcher_.joinable()) watcher_.join();
}

void RunDeadline::setBlockedHandler(std::function<void()> handler) {
    const std::lock_guard<std::mutex> lock(mutex_);
    blockedHandler_ = std::move(handler);
}

void RunDeadline::watch(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (wake_.wait_until(lock, deadline, [this] { return finished_; })) return;
    // Set before the stop request, so a run woken by that request already finds expired() true.
    expired_.store(true);
    stop_.request();
    // Called with mutex_ held, so the handler must not call setBlockedHandler() itself.
    if (blockedHandler_) blockedHandler_();
}

} // namespace tarvel::cli
