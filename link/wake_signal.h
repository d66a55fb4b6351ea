// A wake-up that one thread gives another thread's wait: the exchange's thread wakes the window's
// event loop when it has queued a call for it, and a stop request (StopSignal) wakes every wait
// of the serial port. The waiter watches what `pollDescriptor` or `waitHandle` gives (in poll(),
// or with the event loop's own notifier), so it never polls or spins.
#pragma once

namespace tarvel {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal &) = delete;
    WakeSignal &operator=(const WakeSignal &) = delete;

    // From any thread or a signal handler; never blocks. Wake-ups not yet cleared merge into one.
    void wake();
    // On the waiting thread, once woken and before it looks at what the wake-ups announced: a
    // wake-up given after this wakes it again.
    void clear();

    // What the waiting thread's event loop watches: on POSIX a descriptor that polls readable
    // once woken (-1 when none could be made); on Windows a manual-reset event, set once woken.
#ifdef _WIN32
    void *waitHandle() const {
        return handle_;
    }
#else
    int pollDescriptor() const {
        return fds_[0];
    }
#endif

private:
#ifdef _WIN32
    void *handle_ = nullptr;
#else
    int fds_[2] = {-1, -1};
#endif
};

} // namespace tarvel
