// StopSignal on POSIX: a non-blocking pipe whose read end polls readable once a stop is asked.
#include "link/stop_signal.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "link/deadline.h"

namespace tarvel {

StopSignal::StopSignal() {
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
}

StopSignal::~StopSignal() {
    for (int fd : fds_)
        if (fd >= 0) close(fd);
}

void StopSignal::request() {
    requested_.store(true, std::memory_order_release);
    if (fds_[1] < 0) return;
    const int saved = errno; // a signal handler must leave errno as it found it
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(fds_[1], &byte, 1); // a full pipe is awake already
    errno = saved;
}

void StopSignal::reset() {
    requested_.store(false, std::memory_order_release);
    if (fds_[0] < 0) return;
    char junk[64];
    while (read(fds_[0], junk, sizeof junk) > 0) {
    }
}

bool StopSignal::waitFor(int ms) const {
    const Deadline deadline(ms);
    while (!requested()) {
        const int left = deadline.millisecondsLeft();
        if (left == 0) return false;
        pollfd p{fds_[0], POLLIN, 0};
        if (poll(&p, fds_[0] >= 0 ? 1 : 0, left) < 0 && errno != EINTR) return requested();
    }
    return true;
}

} // namespace tarvel
