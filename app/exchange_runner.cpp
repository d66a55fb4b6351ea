// The exchange runner.
#include "app/exchange_runner.h"

#ifdef _WIN32
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

ExchangeRunner::ExchangeRunner(QObject *parent) : QObject(parent) {
    // Cleared before the queue is read: a wake-up given meanwhile wakes the window again.
    auto woken = [this] {
        wake_.clear();
        runPosted();
    };
#ifdef _WIN32
    auto *notifier = new QWinEventNotifier(wake_.waitHandle(), this);
    connect(notifier, &QWinEventNotifier::activated, this, woken);
#else
    auto *notifier = new QSocketNotifier(wake_.pollDescriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, woken);
#endif
    wakeNotifier_ = notifier;
}

ExchangeRunner::~ExchangeRunner() {
    if (worker_.joinable()) {
        stop_.request();
        worker_.join();
    }
    delete wakeNotifier_; // before what it watches goes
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

void ExchangeRunner::post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        if (call) posted_.push_back(std::move(call));
    }
    wake_.wake();
}

// On the window's thread: the posted calls in order, then the end once the work returned.
void ExchangeRunner::runPosted() {
    for (;;) {
        std::function<void()> call;
        bool ended = false;
        {
            std::lock_guard lock(mutex_);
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
    emit finished();
}

void ExchangeRunner::stopAndWait() {
    if (!active_) return;
    stop_.request();
    if (worker_.joinable()) worker_.join();
    runPosted(); // the work has ended, so this runs what it posted and then finishes
}
