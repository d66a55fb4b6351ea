// WakeSignal on POSIX: a non-blocking pipe; a byte written makes its read end poll readable.
#include "link/wake_signal.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace tarvel {

WakeSignal::WakeSignal() {
    if (pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
}

WakeSignal::~WakeSignal() {
    for (int fd : fds_)
        if (fd >= 0) close(fd);
}

// Safe from a signal handler too: write() is, and errno is left as it was found.
void WakeSignal::wake() {
    if (fds_[1] < 0) return;
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t n = write(fds_[1], &byte, 1); // a full pipe is awake already
    errno = saved;
}

void WakeSignal::clear() {
    if (fds_[0] < 0) return;
    char junk[64];
    while (read(fds_[0], junk, sizeof junk) > 0) {
    }
}

} // namespace tarvel
