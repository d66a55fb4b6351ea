// Opening the pseudo-terminal and publishing it atomically under the port name.
#include "published_pty.h"

#include <fcntl.h>
#include <pty.h>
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

void PublishedPty::closeBoth() {
    if (master_ >= 0) close(master_);
    if (ownSlave_ >= 0) close(ownSlave_);
    master_ = ownSlave_ = -1;
}

} // namespace sim
