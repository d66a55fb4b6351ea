// StopSignal's wait on POSIX: poll() on the wake-up's descriptor, which polls readable once a stop
// is asked.
#include "link/stop_signal.h"

#include <cerrno>
#include <poll.h>

#include "link/deadline.h"

namespace tarvel {

bool StopSignal::waitFor(int ms) const {
    const Deadline deadline(ms);
    const int fd = pollDescriptor();
    while (!requested()) {
        const int left = deadline.millisecondsLeft();
        if (left == 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, fd >= 0 ? 1 : 0, left) < 0 && errno != EINTR) return requested();
    }
    return true;
}

} // namespace tarvel
