// Calls from the exchange's thread to the window's: queued in order and run by the window's
// event loop, which the core's wake signal wakes. The exchange's thread touches no Qt object.
#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

#include "link/wake_signal.h"

class WindowThreadQueue : public QObject {
public:
    explicit WindowThreadQueue(QObject *parent);
    ~WindowThreadQueue() override;

    // From any thread: `call` runs on the window's thread, after every call posted before it.
    void post(std::function<void()> call);
    // The calls not yet run are dropped, and none posted later runs.
    void close();

private:
    void runPosted();
    // The event loop's watch on wake_, calling `woken` when it is woken: a socket notifier on
    // POSIX, an event notifier on Windows (window_thread_queue_posix.cpp, _win32.cpp).
    QObject *watchWakeSignal(std::function<void()> woken);

    std::mutex mutex_; // guards posted_ and closed_
    std::deque<std::function<void()>> posted_;
    bool closed_ = false;
    tarvel::WakeSignal wake_;         // the exchange's thread wakes the window's here
    QObject *wakeNotifier_ = nullptr; // the window's event loop watching wake_
};
