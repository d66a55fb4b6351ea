// The connection to a network serial server on Winsock: a non-blocking socket whose network
// events set an event (WSAEventSelect), waited on beside the stop signal's event, so a stop
// ends a look-up, a connect or a read at once. Only calls Windows 7 has.
#include "link/net_socket.h"

// winsock2.h before windows.h, and mstcpip.h after both, which it needs.
#include <winsock2.h>

#include <windows.h>
#include <ws2tcpip.h>

#include <mstcpip.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <thread>

#include "link/deadline.h"
#include "link/stop_signal.h"
#include "link/wake_signal.h"
#include "link/winsock_error_text.h"
#include "platform/win32_text.h"

namespace tarvel {
namespace {

using Kind = PortOpenFailure::Kind;

// Winsock is started once for the process and left running until it ends.
bool winsockStarted() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// The operator's words for a Winsock code: the tool's own, else the system's, else the number.
std::string errorText(int code) {
    std::string text = winsockErrorText(code);
    if (text.empty()) text = platform::systemErrorText(static_cast<unsigned long>(code));
    if (text.empty()) text = "ошибка " + std::to_string(code);
    return text;
}

Kind errorKind(int code) {
    switch (code) {
    case WSAECONNREFUSED:
        return Kind::ConnectionRefused;
    case WSAETIMEDOUT:
        return Kind::TimedOut;
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETRESET:
        return Kind::ConnectionReset;
    default:
        return Kind::System;
    }
}

SocketOpening failed(Kind kind, std::string systemText) {
    return {nullptr, kind, std::move(systemText)};
}

// The one wait of this file: `handle` or a stop request, at most `ms`. True when `handle` is set.
bool waitOn(HANDLE handle, int ms, const StopSignal *stop) {
    HANDLE handles[2] = {handle, stop ? static_cast<HANDLE>(stop->waitHandle()) : nullptr};
    const DWORD count = handles[1] ? 2 : 1;
    return WaitForMultipleObjects(count, handles, FALSE, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
}

struct AddressFree {
    void operator()(ADDRINFOW *list) const {
        if (list) FreeAddrInfoW(list);
    }
};
using Addresses = std::unique_ptr<ADDRINFOW, AddressFree>;

// A name look-up that can be given up: GetAddrInfoW blocks with no way to wake it, so it runs on
// a thread of its own that outlives an abandoned wait and cleans up after itself; it sets an
// event when done. (GetAddrInfoExW could be cancelled, but only from Windows 8.)
struct Lookup {
    std::mutex mutex;
    Addresses result;
    int error = 0;
    bool done = false;
    WakeSignal finished;
};

ADDRINFOW hints(bool numeric) {
    ADDRINFOW h{};
    h.ai_family = AF_UNSPEC;
    h.ai_socktype = SOCK_STREAM;
    h.ai_protocol = IPPROTO_TCP;
    h.ai_flags = numeric ? AI_NUMERICHOST : 0;
    return h;
}

// The looked-up addresses, or why there are none.
struct LookedUp {
    Addresses list;
    std::shared_ptr<Lookup> owner; // a threaded look-up's state, kept while its list is used
    SocketOpening failure;
};

LookedUp lookUp(const std::wstring &host, const std::wstring &service, const Deadline &deadline,
                const StopSignal *stop) {
    LookedUp looked;
    // A numeric address needs no look-up.
    ADDRINFOW numeric = hints(true);
    ADDRINFOW *list = nullptr;
    if (GetAddrInfoW(host.c_str(), service.c_str(), &numeric, &list) == 0) {
        looked.list.reset(list);
        return looked;
    }
    auto lookup = std::make_shared<Lookup>();
    if (!lookup->finished.waitHandle()) {
        looked.failure = failed(Kind::System, errorText(static_cast<int>(GetLastError())));
        return looked;
    }
    std::thread([lookup, host, service] {
        ADDRINFOW wanted = hints(false);
        ADDRINFOW *result = nullptr;
        const int error = GetAddrInfoW(host.c_str(), service.c_str(), &wanted, &result);
        {
            const std::lock_guard lock(lookup->mutex);
            lookup->result.reset(error == 0 ? result : nullptr);
            lookup->error = error;
            lookup->done = true;
        }
        lookup->finished.wake();
    }).detach();
    for (;;) {
        {
            const std::lock_guard lock(lookup->mutex);
            if (lookup->done) break;
        }
        if (stop && stop->requested()) {
            looked.failure = failed(Kind::Stopped, {});
            return looked;
        }
        const int left = deadline.millisecondsLeft();
        if (left == 0) {
            looked.failure = failed(Kind::TimedOut, errorText(WSAETIMEDOUT));
            return looked;
        }
        waitOn(lookup->finished.waitHandle(), left, stop);
    }
    const std::lock_guard lock(lookup->mutex);
    if (lookup->error != 0) {
        looked.failure = failed(Kind::HostNotFound, errorText(lookup->error));
        return looked;
    }
    looked.list = std::move(lookup->result);
    looked.owner = lookup;
    return looked;
}

std::string addressText(const sockaddr *address, int length) {
    char host[NI_MAXHOST] = {};
    char port[NI_MAXSERV] = {};
    if (getnameinfo(address, length, host, sizeof host, port, sizeof port,
                    NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "?";
    // Built by appending: GCC 12 warns falsely about "[" + std::string (its bug 105329).
    std::string text;
    if (address->sa_family == AF_INET6)
        text.append("[").append(host).append("]");
    else
        text.append(host);
    return text.append(":").append(port);
}

// A socket with its event: every network event of interest sets it.
class Win32Socket : public NetSocket {
public:
    Win32Socket(SOCKET socket, WSAEVENT event) : socket_(socket), event_(event) {}
    ~Win32Socket() override {
        closesocket(socket_);
        WSACloseEvent(event_);
    }
    Win32Socket(const Win32Socket &) = delete;
    Win32Socket &operator=(const Win32Socket &) = delete;

    // Once connected: every frame goes out at once, not gathered by Nagle's rule; keep-alive
    // finds a server that vanished while the port sat open between exchanges.
    void tune() {
        const BOOL on = TRUE;
        setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&on),
                   sizeof on);
        tcp_keepalive keepAlive{1, 10000, 5000};
        DWORD returned = 0;
        WSAIoctl(socket_, SIO_KEEPALIVE_VALS, &keepAlive, sizeof keepAlive, nullptr, 0, &returned,
                 nullptr, nullptr);
    }

    void setPeer(std::string peer) { peer_ = std::move(peer); }

    long send(std::span<const std::uint8_t> bytes) override {
        const int n = ::send(socket_, reinterpret_cast<const char *>(bytes.data()),
                             static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)), 0);
        if (n != SOCKET_ERROR) return n;
        const int error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) return 0;
        lastError_ = errnoOf(error);
        return -1;
    }

    long receive(std::span<std::uint8_t> buffer) override {
        const int n = recv(socket_, reinterpret_cast<char *>(buffer.data()),
                           static_cast<int>(std::min<std::size_t>(buffer.size(), 1 << 20)), 0);
        if (n > 0) return n;
        const int error = n == SOCKET_ERROR ? WSAGetLastError() : 0;
        if (error == WSAEWOULDBLOCK) return 0;
        lastError_ = errnoOf(error);
        return -1;
    }

    // The connection's end in the C library's numbers, as the port words them: 0 for an
    // orderly close by the server.
    int lastError() const override { return lastError_; }

    Wake wait(bool writing, int ms, const StopSignal *stop) override {
        // The event tells of a change once (a read re-arms it); whether bytes or room are there
        // now is asked of the socket itself, before and after the wait.
        if (const Wake now = state(writing); now != Wake::Quiet) return now;
        if (!waitOn(event_, ms, stop)) return Wake::Quiet;
        WSANETWORKEVENTS events{};
        WSAEnumNetworkEvents(socket_, event_, &events); // also resets the event
        if ((events.lNetworkEvents & FD_CLOSE) && events.iErrorCode[FD_CLOSE_BIT] != 0)
            return Wake::Failed;
        return state(writing);
    }

    std::string peerAddress() const override { return peer_; }

    static int errnoOf(int winsockError) {
        switch (winsockError) {
        case 0:
            return 0;
        case WSAECONNRESET:
            return ECONNRESET;
        case WSAECONNABORTED:
            return ECONNABORTED;
        case WSAETIMEDOUT:
            return ETIMEDOUT;
        case WSAESHUTDOWN:
            return EPIPE;
        default:
            return EIO;
        }
    }

    // Waits for the connect begun on this socket: 0 once connected, else the Winsock code (a
    // stop gives WSAEINTR, the deadline WSAETIMEDOUT).
    int awaitConnect(const Deadline &deadline, const StopSignal *stop) {
        for (;;) {
            if (stop && stop->requested()) return WSAEINTR;
            const int left = deadline.millisecondsLeft();
            if (left == 0) return WSAETIMEDOUT;
            if (!waitOn(event_, left, stop)) continue;
            WSANETWORKEVENTS events{};
            if (WSAEnumNetworkEvents(socket_, event_, &events) != 0) return WSAGetLastError();
            if (events.lNetworkEvents & FD_CONNECT) return events.iErrorCode[FD_CONNECT_BIT];
        }
    }

    SOCKET handle() const { return socket_; }

private:
    // Ready, failed or quiet right now, without waiting.
    Wake state(bool writing) const {
        fd_set ready;
        fd_set failedSet;
        FD_ZERO(&ready);
        FD_ZERO(&failedSet);
        FD_SET(socket_, &ready);
        FD_SET(socket_, &failedSet);
        timeval none{0, 0};
        const int n =
            select(0, writing ? nullptr : &ready, writing ? &ready : nullptr, &failedSet, &none);
        if (n == SOCKET_ERROR) return Wake::Failed;
        if (FD_ISSET(socket_, &ready)) return Wake::Ready;
        if (FD_ISSET(socket_, &failedSet)) return Wake::Failed;
        return Wake::Quiet;
    }

    SOCKET socket_;
    WSAEVENT event_;
    std::string peer_;
    int lastError_ = 0;
};

// A socket for one address whose network events set an event; nothing when none could be made.
std::unique_ptr<Win32Socket> makeSocket(const ADDRINFOW &address, int &error) {
    // Not inherited by a program this one starts; the flag is Windows 7 SP1's, so a system
    // without it is asked again without.
    SOCKET s = WSASocketW(address.ai_family, address.ai_socktype, address.ai_protocol, nullptr, 0,
                          WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
        s = WSASocketW(address.ai_family, address.ai_socktype, address.ai_protocol, nullptr, 0,
                       WSA_FLAG_OVERLAPPED);
        if (s != INVALID_SOCKET) SetHandleInformation(reinterpret_cast<HANDLE>(s), 1, 0);
    }
    if (s == INVALID_SOCKET) {
        error = WSAGetLastError();
        return nullptr;
    }
    WSAEVENT event = WSACreateEvent();
    if (event == WSA_INVALID_EVENT) {
        error = WSAGetLastError();
        closesocket(s);
        return nullptr;
    }
    // Also makes the socket non-blocking.
    if (WSAEventSelect(s, event, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        error = WSAGetLastError();
        closesocket(s);
        WSACloseEvent(event);
        return nullptr;
    }
    return std::make_unique<Win32Socket>(s, event);
}

} // namespace

SocketOpening openNetSocket(const std::string &host, const std::string &service,
                            const Deadline &deadline, const StopSignal *stop) {
    if (!winsockStarted()) return failed(Kind::System, errorText(WSASYSNOTREADY));
    LookedUp looked =
        lookUp(platform::wideFromUtf8(host), platform::wideFromUtf8(service), deadline, stop);
    if (looked.failure.failure != Kind::None) return std::move(looked.failure);

    // Each address in turn ("localhost" may be ::1 and 127.0.0.1), within the one deadline.
    int lastError = WSAECONNREFUSED;
    for (const ADDRINFOW *a = looked.list.get(); a; a = a->ai_next) {
        int error = 0;
        std::unique_ptr<Win32Socket> socket = makeSocket(*a, error);
        if (!socket) {
            lastError = error;
            continue;
        }
        if (connect(socket->handle(), a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
            error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) error = socket->awaitConnect(deadline, stop);
        }
        if (error == WSAEINTR && stop && stop->requested()) return failed(Kind::Stopped, {});
        if (error == 0) {
            socket->tune();
            socket->setPeer(addressText(a->ai_addr, static_cast<int>(a->ai_addrlen)));
            SocketOpening opened;
            opened.socket = std::move(socket);
            return opened;
        }
        lastError = error;
        if (error == WSAETIMEDOUT) break; // the time is spent
    }
    return failed(errorKind(lastError), errorText(lastError));
}

} // namespace tarvel
