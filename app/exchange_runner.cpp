// The exchange runner.
#include "app/exchange_runner.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

ExchangeRunner::ExchangeRunner(QObject *parent) : QObject(parent) {
    if (pipe2(wakeFds_, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds_[0] = wakeFds_[1] = -1;
    wake_ = new QSocketNotifier(wakeFds_[0], QSocketNotifier::Read, this);
    connect(wake_, &QSocketNotifier::activated, this, [this] {
        char junk[64];
        while (read(wakeFds_[0], junk, sizeof junk) > 0) {
        }
        runPosted();
    });
}

ExchangeRunner::~ExchangeRunner() {
    if (worker_.joinable()) {
        stop_.request();
        worker_.join();
    }
    delete wake_;
    for (int fd : wakeFds_)
        if (fd >= 0) close(fd);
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
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(wakeFds_[1], &byte, 1); // a full pipe is awake already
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
