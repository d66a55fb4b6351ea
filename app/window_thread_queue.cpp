// The window's queue of calls from other threads.
#include "app/window_thread_queue.h"

WindowThreadQueue::WindowThreadQueue(QObject *parent) : QObject(parent) {
    // Cleared before the queue is read: a wake-up given meanwhile wakes the window again.
    auto woken = [this] {
        wake_.clear();
        runPosted();
    };
    wakeNotifier_ = watchWakeSignal(woken);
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
