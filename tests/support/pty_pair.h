// A pseudo-terminal pair for tests of the serial layer: the test holds the master (the
// register's end), the code under test opens the slave by its path.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvel::testing {

class PtyPair {
public:
    PtyPair() {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        path_ = name;
        termios tio{};
        tcgetattr(master_, &tio);
        cfmakeraw(&tio);
        tcsetattr(master_, TCSANOW, &tio);
        // The test keeps a slave descriptor of its own, so the master never reads as hung up
        // while the code under test has the port closed.
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        closeMaster();
        if (slave_ >= 0) close(slave_);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    const std::string &slavePath() const { return path_; }
    int master() const { return master_; }

    void write(const std::vector<std::uint8_t> &bytes) const {
        ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n != static_cast<ssize_t>(bytes.size())) throw std::runtime_error("pty write failed");
    }
    // Everything the code under test has sent so far, waiting up to `ms` for the first byte.
    std::vector<std::uint8_t> read(int ms = 0) const {
        std::vector<std::uint8_t> out;
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0) return out;
        std::uint8_t buf[4096];
        ssize_t n;
        while ((n = ::read(master_, buf, sizeof buf)) > 0)
            out.insert(out.end(), buf, buf + n);
        return out;
    }
    // Waits until `count` bytes written to the master are queued for the slave's readers.
    bool waitQueuedForSlave(int count, int ms = 1000) const {
        for (int waited = 0; waited <= ms; waited += 2) {
            int queued = 0;
            if (slave_ >= 0 && ioctl(slave_, FIONREAD, &queued) == 0 && queued >= count)
                return true;
            poll(nullptr, 0, 2);
        }
        return false;
    }
    termios slaveSettings() const {
        termios tio{};
        tcgetattr(master_, &tio); // Linux shows the slave's settings through the master
        return tio;
    }
    // The register's end goes away: the slave side hangs up, as with a USB adapter pulled out.
    void closeMaster() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }
    void closeOwnSlave() {
        if (slave_ >= 0) close(slave_);
        slave_ = -1;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

} // namespace tarvel::testing
