// Low-latency mode through the driver's serial information (TIOCGSERIAL / TIOCSSERIAL).
#include "link/low_latency.h"

#include <linux/serial.h>
#include <sys/ioctl.h>

namespace tarvel {

bool enableLowLatency(int fd) {
    serial_struct info{};
    if (ioctl(fd, TIOCGSERIAL, &info) != 0) return false; // ENOTTY, EINVAL: no such mode
    if (info.flags & ASYNC_LOW_LATENCY) return false;     // already on: not ours to undo
    info.flags |= ASYNC_LOW_LATENCY;
    return ioctl(fd, TIOCSSERIAL, &info) == 0;
}

void disableLowLatency(int fd) {
    serial_struct info{};
    if (ioctl(fd, TIOCGSERIAL, &info) != 0 || !(info.flags & ASYNC_LOW_LATENCY)) return;
    info.flags &= ~ASYNC_LOW_LATENCY;
    ioctl(fd, TIOCSSERIAL, &info);
}

} // namespace tarvel
