// TCommPortDriver's device on POSIX termios: open, line settings, the waits, close. Every wait
// blocks in poll() with the time left, so a wait for the register costs no processor time and a
// byte is taken the moment it is queued.
#include "link/comm_port_driver.h"
#include "platform/error_number_text.h"

#include "link/deadline.h"
#include "link/device_check.h"
#include "link/low_latency.h"
#include "link/stop_signal.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tarvel {
namespace {

std::optional<speed_t> termiosSpeed(std::uint32_t speed) {
    switch (speed) {
    case 50:
        return B50;
    case 75:
        return B75;
    case 110:
        return B110;
    case 134:
        return B134;
    case 150:
        return B150;
    case 200:
        return B200;
    case 300:
        return B300;
    case 600:
        return B600;
    case 1200:
        return B1200;
    case 1800:
        return B1800;
    case 2400:
        return B2400;
    case 4800:
        return B4800;
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 57600:
        return B57600;
    case 115200:
        return B115200;
    case 230400:
        return B230400;
    case 460800:
        return B460800;
    case 500000:
        return B500000;
    case 576000:
        return B576000;
    case 921600:
        return B921600;
    case 1000000:
        return B1000000;
    case 1152000:
        return B1152000;
    case 1500000:
        return B1500000;
    case 2000000:
        return B2000000;
    case 2500000:
        return B2500000;
    case 3000000:
        return B3000000;
    case 3500000:
        return B3500000;
    case 4000000:
        return B4000000;
    default:
        return std::nullopt; // 0 would hang the line up; others the line cannot take
    }
}

std::string groupName(gid_t gid) {
    if (const group *g = getgrgid(gid)) return g->gr_name;
    return std::to_string(gid);
}

} // namespace

bool TCommPortDriver::deviceOpen() const {
    return fd_ >= 0;
}

bool TCommPortDriver::openDevice(const std::string &path) {
    auto fail = [this, &path](PortOpenFailure::Kind kind, int error) {
        failure_.kind = kind;
        failure_.device = path;
        failure_.systemText = error ? platform::errorNumberText(error) : "";
        failure_.systemWords = error ? platform::systemErrorNumberText(error) : "";
        return false;
    };

    // Everything is decided before the device is opened: opening a real port already raises
    // DTR and RTS, and opening some devices acts on its own.
    if (!termiosSpeed(speed_)) return fail(PortOpenFailure::Kind::BadSpeed, EINVAL);
    DeviceCheck checked = checkSerialDevice(path, names_.sysRoot);
    // A typed path may name any terminal, another user's shell on /dev/pts/N among them. The
    // machine's own ports and the search's names are spared the look through every process.
    if (typedPath_ && checked.refusal == PortOpenFailure::Kind::None &&
        isSessionTerminal(checked.node.st_rdev)) {
        checked.refusal = PortOpenFailure::Kind::NotATerminal;
        checked.reason = kSessionTerminalText;
    }
    const OpenedDevice opened = openCheckedDevice(path, checked);
    if (opened.fd < 0) {
        // Group 0 is root's whatever its name: no group to advise joining.
        if (opened.refusal == PortOpenFailure::Kind::PermissionDenied && checked.node.st_gid != 0)
            failure_.ownerGroup = groupName(checked.node.st_gid);
        fail(opened.refusal, opened.error);
        if (!opened.reason.empty()) failure_.systemText = opened.reason;
        return false;
    }
    const int fd = opened.fd;
    // Held for this program alone: the lock holds against every other opener (root too),
    // TIOCEXCL keeps other programs from even opening the device.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        return fail(PortOpenFailure::Kind::Busy, error);
    }
    ioctl(fd, TIOCEXCL);
    lowLatencyOurs_ = enableLowLatency(fd);

    fd_ = fd;
    devicePath_ = path;
    if (!applyLineSettings()) {
        int error = errno;
        closeDevice();
        return fail(PortOpenFailure::Kind::BadSpeed, error);
    }
    return true;
}

bool TCommPortDriver::applyLineSettings() {
    std::optional<speed_t> speed = termiosSpeed(speed_);
    if (!speed) {
        errno = EINVAL;
        return false;
    }
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return false;
    cfmakeraw(&tio); // binary: every byte passes unchanged, 0x00 included
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With O_NONBLOCK an empty queue then reads as EAGAIN, and 0 means the device hung up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, *speed) != 0 || cfsetospeed(&tio, *speed) != 0) return false;
    if (tcsetattr(fd_, TCSANOW, &tio) != 0) return false;
    // DTR and RTS on; a pseudo-terminal has no modem lines and says ENOTTY, which is fine.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd_, TIOCMBIS, &lines);
    // Whatever arrived before the port was opened, or before the speed changed, is lost.
    tcflush(fd_, TCIOFLUSH);
    return true;
}

void TCommPortDriver::closeDevice() {
    if (fd_ < 0) return;
    if (lowLatencyOurs_) disableLowLatency(fd_);
    lowLatencyOurs_ = false;
    ioctl(fd_, TIOCNXCL);
    close(fd_); // also releases the lock
    fd_ = -1;
    devicePath_.clear();
    reading_ = false;
}

// Waits for `events` on the port or a stop request, at most `ms`. Returns the port's revents;
// 0 on time-out, on a stop, or when interrupted (the caller looks again).
short TCommPortDriver::waitFor(short events, int ms) {
    pollfd p[2] = {{fd_, events, 0}, {stop_ ? stop_->pollDescriptor() : -1, POLLIN, 0}};
    const int ready = poll(p, stop_ ? 2 : 1, ms);
    return ready > 0 ? p[0].revents : 0;
}

// A stop does not refuse a byte that the line takes at once, so a frame already begun is sent
// whole; it only ends a wait for room.
bool TCommPortDriver::writeDeviceByte(std::uint8_t byte) {
    const Deadline deadline(timings_.outputMs);
    for (;;) {
        int queued = 0;
        bool room = ioctl(fd_, TIOCOUTQ, &queued) != 0 || queued < kOutBufSize;
        if (room) {
            ssize_t n = write(fd_, &byte, 1);
            if (n == 1) return true;
            if (n < 0 && errno != EAGAIN && errno != EINTR) {
                hangUp(errno);
                return false;
            }
        }
        int left = deadline.millisecondsLeft();
        if (left == 0 || stopRequested()) return false;
        if (!room) {
            // Our own queue limit is full while the device may still take bytes, so POLLOUT
            // would not wait: the queue drains at the line speed, look again in a millisecond.
            waitFor(0, 1);
            continue;
        }
        if (waitFor(POLLOUT, left) & (POLLHUP | POLLERR | POLLNVAL)) {
            hangUp();
            return false;
        }
    }
}

bool TCommPortDriver::readDeviceByte(std::uint8_t &byte) {
    const Deadline deadline(timings_.inputMs);
    for (;;) {
        std::uint8_t value = 0;
        ssize_t n = read(fd_, &value, 1);
        if (n == 1) {
            byte = value;
            return true;
        }
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            hangUp(n < 0 ? errno : 0);
            return false;
        }
        int left = deadline.millisecondsLeft();
        if (left == 0 || stopRequested()) return false;
        const short revents = waitFor(POLLIN, left);
        if (!(revents & POLLIN) && (revents & (POLLHUP | POLLERR | POLLNVAL))) {
            hangUp();
            return false;
        }
    }
}

std::size_t TCommPortDriver::drainDevice() {
    // A bounded amount per tick, so a flood of bytes cannot hold the window.
    std::uint8_t junk[4096];
    std::size_t drained = 0;
    for (int round = 0; round < 16; ++round) {
        ssize_t n = read(fd_, junk, sizeof junk);
        if (n > 0) {
            drained += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return drained;
        hangUp(n < 0 ? errno : 0);
        return drained;
    }
    return drained;
}

} // namespace tarvel
