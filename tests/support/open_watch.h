// Tells whether anybody opened a file since the watch began (inotify IN_OPEN), so a test can
// show that a device was refused without ever being opened.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace tarvel::testing {

class OpenWatch {
public:
    explicit OpenWatch(const std::string &path) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~OpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    OpenWatch(const OpenWatch &) = delete;
    OpenWatch &operator=(const OpenWatch &) = delete;

    // False when the file cannot be watched (no read access to it).
    bool watching() const { return fd_ >= 0; }
    // Whether it was opened since the watch began or since the last look. The open's event is
    // queued before open() returns, so no wait is needed.
    bool opened() const {
        alignas(inotify_event) char buffer[4096];
        return fd_ >= 0 && read(fd_, buffer, sizeof buffer) > 0;
    }

private:
    int fd_ = -1;
};

} // namespace tarvel::testing
