// The window's event loop watches the wake signal's descriptor.
#include "app/window_thread_queue.h"

#include <QSocketNotifier>

QObject *WindowThreadQueue::watchWakeSignal(std::function<void()> woken) {
    auto *notifier = new QSocketNotifier(wake_.pollDescriptor(), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, std::move(woken));
    return notifier;
}
