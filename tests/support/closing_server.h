// A server on loopback that takes the tool's connection and then ends it as a test says: with a
// line of text and a close (as ser2net does when its device will not open), a bare close, or a
// reset. The connection waits in the listen queue until take(), so no thread is needed.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "support/loopback_listener.h"

namespace tarvel::testing {

class ClosingServer {
public:
    ClosingServer() { listen_ = listenOnLoopback(2, port_); }
    ~ClosingServer() {
        if (peer_ >= 0) ::close(peer_);
        ::close(listen_);
    }
    ClosingServer(const ClosingServer &) = delete;
    ClosingServer &operator=(const ClosingServer &) = delete;

    std::string url() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

    // Takes the connection the tool made; false when none came within 5 s.
    bool take() {
        pollfd waiting{listen_, POLLIN, 0};
        if (poll(&waiting, 1, 5000) != 1) return false;
        peer_ = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        return peer_ >= 0;
    }
    void say(const std::string &text) {
        [[maybe_unused]] ssize_t n = write(peer_, text.data(), text.size());
    }
    // Ends the connection: in order, or with a reset (no lingering). What the tool sent is read
    // first: a close with unread bytes would be a reset.
    void end(bool reset = false) {
        char unread[256];
        while (!reset && recv(peer_, unread, sizeof unread, MSG_DONTWAIT) > 0) {
        }
        if (reset) {
            const linger now{1, 0};
            setsockopt(peer_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        }
        ::close(peer_);
        peer_ = -1;
    }

private:
    int listen_ = -1;
    int peer_ = -1;
    int port_ = 0;
};

} // namespace tarvel::testing
