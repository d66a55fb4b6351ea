// StopSignal's wait on Windows: the wake-up's manual-reset event, set once a stop is asked, which
// every wait of the serial port also waits on beside its own I/O.
#include "link/stop_signal.h"

#include <windows.h>

#include "link/deadline.h"

namespace tarvel {

bool StopSignal::waitFor(int ms) const {
    const Deadline deadline(ms);
    while (!requested()) {
        const int left = deadline.millisecondsLeft();
        if (left == 0) return false;
        if (void *handle = waitHandle())
            WaitForSingleObject(handle, static_cast<DWORD>(left));
        else
            Sleep(static_cast<DWORD>(left));
    }
    return true;
}

} // namespace tarvel
