// The window's queue of calls from other threads.
#include "app/window_thread_queue.h"

#ifdef _WIN32
#include <QWinEventNotifier>
#else
#include <QSocketNotifier>
#endif

WindowThreadQueue::WindowThreadQueue(QObject *parent) : QObject(parent) {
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

WindowThreadQueue::~WindowThreadQueue() {
    delete wakeNotifier_; // before what it watches goes
}

void WindowThreadQueue::post(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        posted_.push_back(std::move(call));
    }
    wake_.wake();
}

void WindowThreadQueue::close() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    posted_.clear();
}

void WindowThreadQueue::runPosted() {
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) return;
            call = std::move(posted_.front());
            posted_.pop_front();
        }
        call();
    }
}
