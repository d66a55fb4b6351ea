// StopSignal's flag and its wake-up, the same on every platform; the wait for it is each
// platform's own (stop_signal_posix.cpp, stop_signal_win32.cpp).
#include "link/stop_signal.h"

namespace tarvel {

// Safe from any thread, from a signal handler and from a console control handler.
void StopSignal::request() {
    requested_.store(true, std::memory_order_release);
    wake_.wake();
}

void StopSignal::reset() {
    requested_.store(false, std::memory_order_release);
    wake_.clear();
}

} // namespace tarvel
