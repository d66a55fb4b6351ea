// A request to stop the exchange that is running, made from another thread (the window's stop
// button, a closing window) or from a signal handler (Ctrl+C in the terminal tool). It wakes
// every wait of the serial port at once, not at the end of the wait's time-out.
#pragma once

#include <atomic>

#include "link/wake_signal.h"

namespace tarvel {

class StopSignal {
public:
    StopSignal() = default;
    StopSignal(const StopSignal &) = delete;
    StopSignal &operator=(const StopSignal &) = delete;

    // Safe from any thread and from a signal handler.
    void request();
    // Clears the request before the next exchange; only while no exchange runs.
    void reset();
    bool requested() const { return requested_.load(std::memory_order_acquire); }
    // Waits up to `ms`; true when a stop was requested (at once if it already was).
    bool waitFor(int ms) const;

    // What a platform's waits add to their wait set: on POSIX a descriptor that polls readable
    // once a stop is requested; on Windows an event handle.
#ifdef _WIN32
    void *waitHandle() const {
        return wake_.waitHandle();
    }
#else
    int pollDescriptor() const {
        return wake_.pollDescriptor();
    }
#endif

private:
    std::atomic<bool> requested_{false};
    WakeSignal wake_; // woken by a request, cleared by a reset
};

} // namespace tarvel
