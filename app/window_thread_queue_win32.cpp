// The window's event loop watches the wake signal's event.
#include "app/window_thread_queue.h"

#include <QWinEventNotifier>

QObject *WindowThreadQueue::watchWakeSignal(std::function<void()> woken) {
    auto *notifier = new QWinEventNotifier(wake_.waitHandle(), this);
    connect(notifier, &QWinEventNotifier::activated, this, std::move(woken));
    return notifier;
}
