// A stop signal while the run waits where no stop request reaches it (the receipt still
// arriving on a pipe): it is answered from a thread of its own, which writes the run's result
// and ends the process, so that even then the caller gets its one answer.
#pragma once

#include <functional>
#include <mutex>
#include <thread>

#include "cli/interrupts.h"
#include "link/stop_signal.h"

namespace tarvel::cli {

class StopWhileBlocked {
public:
    // `onStop(signalNumber)` runs on the watching thread and must end the process.
    explicit StopWhileBlocked(std::function<void(int)> onStop);
    // Ends the watch and puts the previous signal handlers back.
    ~StopWhileBlocked();
    StopWhileBlocked(const StopWhileBlocked &) = delete;
    StopWhileBlocked &operator=(const StopWhileBlocked &) = delete;

    // A stop signal that came as the wait ended, too late for the watch; 0 when none came.
    int signalNumber() const { return interrupts_.signalNumber(); }

private:
    StopSignal stop_;
    InterruptHandling interrupts_{stop_, nullptr};
    std::function<void(int)> onStop_;
    std::mutex mutex_;
    bool finished_ = false;
    std::thread watcher_;
};

} // namespace tarvel::cli
