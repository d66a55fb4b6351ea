// --timeout SECONDS: a deadline for the whole run. When it passes, the exchange is stopped as
// Ctrl+C stops it (the port's waits wake, the port is closed in order), and the run ends with
// the code "timeout" and exit status 124, as timeout(1) reports it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvel {
class StopSignal;
}

namespace tarvel::cli {

class RunDeadline {
public:
    // `seconds` <= 0: no deadline. `stop` is requested when it passes.
    RunDeadline(double seconds, StopSignal &stop);
    // Ends the watch; a deadline that has not passed no longer will.
    ~RunDeadline();
    RunDeadline(const RunDeadline &) = delete;
    RunDeadline &operator=(const RunDeadline &) = delete;

    // While set, the run is blocked where no stop request reaches (the receipt is still being
    // read from a pipe): the handler is called on the watching thread if the deadline passes,
    // and ends the run itself. An empty handler clears it.
    void setBlockedHandler(std::function<void()> handler);

    bool expired() const { return expired_.load(); }

private:
    void watch(std::chrono::steady_clock::time_point deadline);

    StopSignal &stop_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool finished_ = false;
    std::function<void()> blockedHandler_;
    std::atomic<bool> expired_{false};
    std::thread watcher_;
};

} // namespace tarvel::cli
