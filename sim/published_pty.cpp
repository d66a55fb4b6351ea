// Opening the pseudo-terminal and publishing it atomically under the port name.
#include "published_pty.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace sim {

namespace {

[[noreturn]] void fail(const std::string &what) {
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

PublishedPty::PublishedPty(std::string portDir, std::string name)
    : portDir_(std::move(portDir)), linkPath_(portDir_ + "/" + name) {
    openAndPublish();
}

PublishedPty::~PublishedPty() {
    // Only our own link goes: another simulator may have taken the name meanwhile.
    std::vector<char> target(slavePath_.size() + 2);
    ssize_t n = readlink(linkPath_.c_str(), target.data(), target.size());
    if (n >= 0 && std::string(target.data(), n) == slavePath_) unlink(linkPath_.c_str());
    closeBoth();
}

void PublishedPty::replace() {
    closeBoth();
    openAndPublish();
}

void PublishedPty::openAndPublish() {
    char name[256] = {};
    if (openpty(&master_, &ownSlave_, name, nullptr, nullptr) != 0) fail("openpty");
    slavePath_ = name;
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(ownSlave_, F_SETFD, FD_CLOEXEC);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    // Watched before the name is published, so every open by the tool is counted. Without
    // inotify the simulator still works; only a killed tool's exclusive flag then stays.
    openers_ = 0;
    openerWatch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (openerWatch_ >= 0 && inotify_add_watch(openerWatch_, slavePath_.c_str(),
                                               IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        close(openerWatch_);
        openerWatch_ = -1;
    }

    // Raw from the start: a terminal left in its default cooked mode would echo the register's
    // own bytes back to it before the tool has opened the port.
    termios settings{};
    if (tcgetattr(ownSlave_, &settings) != 0) fail("tcgetattr");
    cfmakeraw(&settings);
    if (tcsetattr(ownSlave_, TCSANOW, &settings) != 0) fail("tcsetattr");

    // A link made under a temporary name and renamed into place: the tool never sees a name
    // that is missing or half made, also when a hang-up replaces it.
    std::string temporary = portDir_ + "/." + linkPath_.substr(portDir_.size() + 1) + ".new." +
                            std::to_string(getpid());
    unlink(temporary.c_str());
    if (symlink(slavePath_.c_str(), temporary.c_str()) != 0) fail("symlink " + temporary);
    if (rename(temporary.c_str(), linkPath_.c_str()) != 0) {
        int saved = errno;
        unlink(temporary.c_str());
        errno = saved;
        fail("rename to " + linkPath_);
    }
}

void PublishedPty::noticeOpeners() {
    if (openerWatch_ < 0) return;
    alignas(inotify_event) char buffer[4096];
    bool closed = false;
    ssize_t n;
    while ((n = read(openerWatch_, buffer, sizeof buffer)) > 0) {
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->mask & IN_OPEN) ++openers_;
            if (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) {
                openers_ = openers_ > 0 ? openers_ - 1 : 0;
                closed = true;
            }
            if (event->mask & IN_Q_OVERFLOW) { // the count is lost: start afresh
                openers_ = 0;
                closed = true;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (closed && openers_ == 0 && ownSlave_ >= 0) ioctl(ownSlave_, TIOCNXCL);
}

void PublishedPty::closeBoth() {
    if (master_ >= 0) close(master_);
    if (ownSlave_ >= 0) close(ownSlave_);
    if (openerWatch_ >= 0) close(openerWatch_);
    master_ = ownSlave_ = openerWatch_ = -1;
}

} // namespace sim
