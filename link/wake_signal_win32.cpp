// WakeSignal on Windows: a manual-reset event, set by a wake-up and reset by the waiting thread.
#include "link/wake_signal.h"

#include <windows.h>

namespace tarvel {

WakeSignal::WakeSignal() : handle_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

WakeSignal::~WakeSignal() {
    if (handle_) CloseHandle(handle_);
}

void WakeSignal::wake() {
    if (handle_) SetEvent(handle_);
}

void WakeSignal::clear() {
    if (handle_) ResetEvent(handle_);
}

} // namespace tarvel
