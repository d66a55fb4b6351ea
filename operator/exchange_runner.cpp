// The exchange runner.
#include "operator/exchange_runner.h"

namespace tarvel {

ExchangeRunner::ExchangeRunner(std::function<void(std::function<void()>)> postToWindowThread)
    : postToWindowThread_(std::move(postToWindowThread)) {}

ExchangeRunner::~ExchangeRunner() {
    if (worker_.joinable()) {
        stop_.request();
        worker_.join();
    }
}

bool ExchangeRunner::start(std::function<void()> work, std::function<void()> done) {
    if (running()) return false;
    stop_.reset();
    stopAfterLine_.store(false);
    done_ = std::move(done);
    active_ = true;
    {
        std::lock_guard lock(mutex_);
        posted_.clear();
        ended_ = false;
    }
    worker_ = std::thread([this, work = std::move(work)] {
        work();
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        post(nullptr); // wakes the window's thread for the end
    });
    return true;
}

// One wake-up stands for every call queued before the window's thread reads the queue: a flood
// of progress reports costs the window one call, not one each.
void ExchangeRunner::post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        if (call) posted_.push_back(std::move(call));
        if (wakePosted_) return;
        wakePosted_ = true;
    }
    postToWindowThread_([this] { runPosted(); });
}

// On the window's thread: the posted calls in order, then the end once the work returned.
void ExchangeRunner::runPosted() {
    for (;;) {
        std::function<void()> call;
        bool ended = false;
        {
            std::lock_guard lock(mutex_);
            // Cleared before the queue is read: a call posted meanwhile wakes the window again.
            wakePosted_ = false;
            if (!posted_.empty()) {
                call = std::move(posted_.front());
                posted_.pop_front();
            } else {
                ended = ended_;
            }
        }
        if (call) {
            call();
            continue;
        }
        if (ended) finish();
        return;
    }
}

void ExchangeRunner::finish() {
    if (!active_) return;
    if (worker_.joinable()) worker_.join();
    active_ = false;
    {
        std::lock_guard lock(mutex_);
        ended_ = false;
    }
    std::function<void()> done = std::move(done_);
    done_ = nullptr;
    if (done) done();
}

void ExchangeRunner::stopAndWait() {
    if (!active_) return;
    stop_.request();
    if (worker_.joinable()) worker_.join();
    runPosted(); // the work has ended, so this runs what it posted and then finishes
}

} // namespace tarvel
