// The watching thread of a blocked wait.
#include "cli/blocked_stop.h"

namespace tarvel::cli {

StopWhileBlocked::StopWhileBlocked(std::function<void(int)> onStop) : onStop_(std::move(onStop)) {
    watcher_ = std::thread([this] {
        // Woken by a stop signal, or by the end of the watch.
        while (!stop_.waitFor(60000)) {
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!finished_) onStop_(interrupts_.signalNumber());
    });
}

StopWhileBlocked::~StopWhileBlocked() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    stop_.request();
    watcher_.join();
}

} // namespace tarvel::cli
