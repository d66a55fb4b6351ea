// Runs one exchange at a time off the window's thread, so the window keeps painting and
// answering the desktop while the register is waited for. Progress and the end come back to the
// window's thread through a queue of calls, which the view's post wakes: the exchange's thread
// touches nothing of the window.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "link/stop_signal.h"

namespace tarvel {

class ExchangeRunner {
public:
    // `postToWindowThread` runs a call on the window's thread (OperatorView's post).
    explicit ExchangeRunner(std::function<void(std::function<void()>)> postToWindowThread);
    ~ExchangeRunner();
    ExchangeRunner(const ExchangeRunner &) = delete;
    ExchangeRunner &operator=(const ExchangeRunner &) = delete;

    bool running() const { return active_; }
    // Runs `work` on a thread of its own; then `done` on the window's thread. Refused (false)
    // while another exchange runs.
    bool start(std::function<void()> work, std::function<void()> done);
    // Queues `call` to run on the window's thread, in order; from the exchange's thread.
    void post(std::function<void()> call);

    // Stops at once: every wait wakes, nothing more is sent.
    void requestStop() { stop_.request(); }
    // A print job stops once the line being printed is done.
    void requestStopAfterLine() { stopAfterLine_.store(true); }
    StopSignal &stopSignal() { return stop_; }
    const std::atomic<bool> &stopAfterLine() const { return stopAfterLine_; }

    // Stops the running exchange and waits for its thread; what it posted and its `done` run
    // here, before this returns.
    void stopAndWait();

private:
    void runPosted();
    void finish();

    std::function<void(std::function<void()>)> postToWindowThread_;
    std::thread worker_;
    bool active_ = false; // from start until `done` has run
    std::function<void()> done_;
    StopSignal stop_;
    std::atomic<bool> stopAfterLine_{false};

    std::mutex mutex_; // guards posted_, ended_ and wakePosted_
    std::deque<std::function<void()>> posted_;
    bool ended_ = false;      // the work has returned
    bool wakePosted_ = false; // a call to runPosted is on its way to the window's thread
};

} // namespace tarvel
