// A test's own server on loopback: it listens on a port the kernel picks, takes one connection
// after another on a thread of its own and hands each to the test's `serve`, until the test is
// done with it. The misbehaving network serial servers of the tests are made of it.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/loopback_listener.h"

namespace tarvel::testing {

class LoopbackServer {
public:
    // Serves one connection; `wake` becomes readable when the test ends, and a serve that
    // waits on its peer waits on `wake` too. The server closes `fd` after it.
    using Serve = std::function<void(int fd, int wake)>;

    explicit LoopbackServer(Serve serve) : serve_(std::move(serve)) {
        listen_ = listenOnLoopback(4, port_);
        if (pipe2(wake_, O_CLOEXEC)) {
            close(listen_);
            throw std::runtime_error("the loopback server has no wake-up pipe");
        }
        thread_ = std::thread([this] { run(); });
    }
    ~LoopbackServer() {
        const char stop = 1;
        [[maybe_unused]] ssize_t n = write(wake_[1], &stop, 1);
        thread_.join();
        close(listen_);
        close(wake_[0]);
        close(wake_[1]);
    }
    LoopbackServer(const LoopbackServer &) = delete;
    LoopbackServer &operator=(const LoopbackServer &) = delete;

    // "127.0.0.1:port", for a port name after its scheme.
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    int connections() const {
        const std::lock_guard lock(mutex_);
        return connections_;
    }
    // Waits until `count` connections have been taken, at most `ms`.
    bool awaitConnections(int count, int ms = 20000) {
        std::unique_lock lock(mutex_);
        return taken_.wait_for(lock, std::chrono::milliseconds(ms),
                               [&] { return connections_ >= count; });
    }

private:
    void run() {
        for (;;) {
            pollfd p[2] = {{listen_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (poll(p, 2, -1) <= 0) continue;
            if (p[1].revents) return;
            const int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            {
                const std::lock_guard lock(mutex_);
                ++connections_;
            }
            taken_.notify_all();
            serve_(fd, wake_[0]);
            close(fd);
            pollfd ending{wake_[0], POLLIN, 0};
            if (poll(&ending, 1, 0) > 0) return;
        }
    }

    Serve serve_;
    int listen_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable taken_;
    int connections_ = 0;
};

} // namespace tarvel::testing
