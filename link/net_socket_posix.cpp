// The connection to a network serial server on POSIX sockets: the name look-up, the connect and
// the waits, all in poll() beside the stop signal's descriptor.
#include "link/net_socket.h"

#include "link/deadline.h"
#include "link/stop_signal.h"
#include "link/wake_signal.h"
#include "platform/error_number_text.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarvel {
namespace {

using Kind = PortOpenFailure::Kind;

// The one wait of this file: `fd` for `events`, or a stop request, at most `ms`. Gives fd's
// revents; 0 on time-out, on a stop, or when interrupted.
short waitOn(int fd, short events, int ms, const StopSignal *stop) {
    pollfd p[2] = {{fd, events, 0}, {stop ? stop->pollDescriptor() : -1, POLLIN, 0}};
    const int ready = poll(p, stop ? 2 : 1, ms);
    return ready > 0 ? p[0].revents : 0;
}

// A name look-up that can be given up: getaddrinfo blocks with no way to wake it, so it runs on
// a thread of its own that outlives an abandoned wait and cleans up after itself. It wakes the
// waiter through a wake signal when done.
struct Lookup {
    std::mutex mutex;
    addrinfo *result = nullptr;
    int error = 0;
    bool done = false;
    WakeSignal finished;

    ~Lookup() {
        if (result) freeaddrinfo(result);
    }
};

struct AddressList {
    addrinfo *list = nullptr;
    std::shared_ptr<Lookup> owner; // keeps a threaded look-up's result alive
    ~AddressList() {
        if (list && !owner) freeaddrinfo(list);
    }
};

addrinfo hints(bool numeric) {
    addrinfo h{};
    h.ai_family = AF_UNSPEC;
    h.ai_socktype = SOCK_STREAM;
    h.ai_flags = AI_NUMERICSERV | (numeric ? AI_NUMERICHOST : 0);
    return h;
}

std::string addressText(const sockaddr *address) {
    char host[INET6_ADDRSTRLEN] = {};
    if (address->sa_family == AF_INET6) {
        const auto *in6 = reinterpret_cast<const sockaddr_in6 *>(address);
        inet_ntop(AF_INET6, &in6->sin6_addr, host, sizeof host);
        return "[" + std::string(host) + "]:" + std::to_string(ntohs(in6->sin6_port));
    }
    const auto *in4 = reinterpret_cast<const sockaddr_in *>(address);
    inet_ntop(AF_INET, &in4->sin_addr, host, sizeof host);
    return std::string(host) + ":" + std::to_string(ntohs(in4->sin_port));
}

Kind connectErrorKind(int error) {
    switch (error) {
    case ECONNREFUSED:
        return Kind::ConnectionRefused;
    case ETIMEDOUT:
        return Kind::TimedOut;
    case ECONNRESET:
    case ECONNABORTED:
    case EPIPE:
        return Kind::ConnectionReset;
    default:
        return Kind::System;
    }
}

SocketOpening failed(Kind kind, std::string systemText) {
    return {nullptr, kind, std::move(systemText)};
}

class PosixSocket : public NetSocket {
public:
    PosixSocket(int fd, std::string peer) : fd_(fd), peer_(std::move(peer)) {
        // Every frame goes out at once, not gathered by Nagle's rule; keep-alive finds a server
        // that vanished while the port sat open between exchanges.
        const int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        setsockopt(fd_, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
        const int idle = 10, interval = 5, count = 3;
        setsockopt(fd_, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
        setsockopt(fd_, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
        setsockopt(fd_, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
        acknowledgeAtOnce();
    }
    ~PosixSocket() override { close(fd_); }
    PosixSocket(const PosixSocket &) = delete;
    PosixSocket &operator=(const PosixSocket &) = delete;

    long send(std::span<const std::uint8_t> bytes) override {
        const ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) return static_cast<long>(n);
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
        lastError_ = errno;
        return -1;
    }

    long receive(std::span<std::uint8_t> buffer) override {
        const ssize_t n = recv(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n > 0) {
            acknowledgeAtOnce();
            return static_cast<long>(n);
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
        lastError_ = n < 0 ? errno : 0;
        return -1;
    }

    int lastError() const override { return lastError_; }

    Wake wait(bool writing, int ms, const StopSignal *stop) override {
        const short revents = waitOn(fd_, writing ? POLLOUT : POLLIN, ms, stop);
        if (revents & (POLLIN | POLLOUT)) return Wake::Ready;
        if (revents & (POLLERR | POLLHUP | POLLNVAL)) return Wake::Failed;
        return Wake::Quiet;
    }

    std::string peerAddress() const override { return peer_; }

private:
    // A serial server sends a reply's first byte the moment the register does and holds the
    // rest until that byte is acknowledged; Linux delays the acknowledgement by up to 40 ms and
    // drops back to delaying after each receive, so the port asks again every time.
    void acknowledgeAtOnce() {
#ifdef TCP_QUICKACK
        const int on = 1;
        setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#endif
    }

    int fd_;
    std::string peer_;
    int lastError_ = 0;
};

// A host name looked up off this thread, so a stop or the time-out ends the wait for a slow
// resolver.
SocketOpening lookUp(const std::string &host, const std::string &service, const Deadline &deadline,
                     const StopSignal *stop, AddressList &addresses) {
    auto lookup = std::make_shared<Lookup>();
    if (lookup->finished.pollDescriptor() < 0)
        return failed(Kind::System, platform::errorNumberText(errno));
    // The look-up thread takes no signals (it inherits the mask it is started with): Ctrl+C and
    // SIGTERM go to a thread that waits, whose stop they must wake.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    std::thread([lookup, host, service] {
        // Blocked again inside: under ThreadSanitizer a thread does not keep the mask it was
        // started with, and a Ctrl+C taken here would never reach the stop.
        sigset_t every;
        sigfillset(&every);
        pthread_sigmask(SIG_SETMASK, &every, nullptr);
        addrinfo wanted = hints(false);
        addrinfo *result = nullptr;
        const int error = getaddrinfo(host.c_str(), service.c_str(), &wanted, &result);
        {
            const std::lock_guard lock(lookup->mutex);
            lookup->result = error == 0 ? result : nullptr;
            lookup->error = error == EAI_SYSTEM ? -errno : error;
            lookup->done = true;
        }
        lookup->finished.wake();
    }).detach();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    for (;;) {
        {
            const std::lock_guard lock(lookup->mutex);
            if (lookup->done) break;
        }
        if (stop && stop->requested()) return failed(Kind::Stopped, {});
        const int left = deadline.millisecondsLeft();
        if (left == 0) return failed(Kind::TimedOut, platform::errorNumberText(ETIMEDOUT));
        waitOn(lookup->finished.pollDescriptor(), POLLIN, left, stop);
    }
    const std::lock_guard lock(lookup->mutex);
    if (lookup->error != 0) {
        const int error = lookup->error;
        return failed(Kind::HostNotFound, error < 0 ? platform::errorNumberText(-error)
                                                    : platform::nameLookupErrorText(error));
    }
    addresses.list = lookup->result;
    addresses.owner = lookup;
    return {};
}

} // namespace

SocketOpening openNetSocket(const std::string &host, const std::string &service,
                            const Deadline &deadline, const StopSignal *stop) {
    AddressList addresses;
    // A numeric address needs no look-up.
    addrinfo numeric = hints(true);
    if (getaddrinfo(host.c_str(), service.c_str(), &numeric, &addresses.list) != 0) {
        addresses.list = nullptr;
        SocketOpening looked = lookUp(host, service, deadline, stop, addresses);
        if (looked.failure != Kind::None) return looked;
    }

    // Each address in turn ("localhost" may be ::1 and 127.0.0.1), within the one deadline.
    int lastError = ECONNREFUSED;
    for (const addrinfo *a = addresses.list; a; a = a->ai_next) {
        const int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        int error = 0;
        if (connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                error = ETIMEDOUT;
                for (;;) {
                    if (stop && stop->requested()) {
                        close(fd);
                        return failed(Kind::Stopped, {});
                    }
                    const int left = deadline.millisecondsLeft();
                    if (left == 0) break;
                    if (waitOn(fd, POLLOUT, left, stop) & (POLLOUT | POLLERR | POLLHUP)) {
                        socklen_t size = sizeof error;
                        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) error = errno;
                        break;
                    }
                }
            }
        }
        if (error == 0) {
            SocketOpening opened;
            opened.socket = std::make_unique<PosixSocket>(fd, addressText(a->ai_addr));
            return opened;
        }
        lastError = error;
        close(fd);
        if (error == ETIMEDOUT) break; // the time is spent
    }
    return failed(connectErrorKind(lastError), platform::errorNumberText(lastError));
}

} // namespace tarvel
