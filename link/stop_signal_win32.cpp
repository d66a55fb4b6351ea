// StopSignal on Windows: a manual-reset event, set once a stop is asked, that every wait of the
// serial port waits on beside its own I/O.
#include "link/stop_signal.h"

#include <windows.h>

#include "link/deadline.h"

namespace tarvel {

StopSignal::StopSignal() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

StopSignal::~StopSignal() {
    if (handle_) CloseHandle(handle_);
}

// Safe from a console control handler, which runs on a thread of its own.
void StopSignal::request() {
    requested_.store(true, std::memory_order_release);
    if (handle_) SetEvent(handle_);
}

void StopSignal::reset() {
    requested_.store(false, std::memory_order_release);
    if (handle_) ResetEvent(handle_);
}

bool StopSignal::waitFor(int ms) const {
    const Deadline deadline(ms);
    while (!requested()) {
        const int left = deadline.millisecondsLeft();
        if (left == 0) return false;
        if (handle_)
            WaitForSingleObject(handle_, static_cast<DWORD>(left));
        else
            Sleep(static_cast<DWORD>(left));
    }
    return true;
}

} // namespace tarvel
