// The connection to a network serial server as the network port uses it: sends and receives
// that never block, and one wait for either that a stop request wakes. The system's part is one
// file per platform (net_socket_posix.cpp; net_socket_win32.cpp, which has no sockets yet), and
// the network port's tests put a scripted socket in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "link/port_open_failure.h"

namespace tarvel {

class Deadline;
class StopSignal;

class NetSocket {
public:
    virtual ~NetSocket() = default;
    // As much of `bytes` as the connection takes at once: how many went; -1 when it failed.
    virtual long send(std::span<const std::uint8_t> bytes) = 0;
    // What has arrived, without waiting: how many bytes; 0 when nothing is there yet; -1 when the
    // connection ended.
    virtual long receive(std::span<std::uint8_t> buffer) = 0;

    enum class Wake {
        Ready,  // bytes to read (or, when writing, room to send)
        Failed, // the connection failed: the next receive or send says how
        Quiet,  // the time passed, a stop came or the wait was interrupted: look again
    };
    // Waits at most `ms` for bytes to read, or with `writing` for room to send; a stop
    // request ends the wait at once.
    virtual Wake wait(bool writing, int ms, const StopSignal *stop) = 0;
    // Why the last send or receive failed: the system's error number (ECONNRESET), or 0 when
    // the server closed the connection in order.
    virtual int lastError() const { return 0; }
    // The server as connected to: "127.0.0.1:4000", "[::1]:4000".
    virtual std::string peerAddress() const = 0;
};

struct SocketOpening {
    std::unique_ptr<NetSocket> socket; // nothing when it failed
    PortOpenFailure::Kind failure = PortOpenFailure::Kind::None;
    std::string systemText;
};

// Looks `host` up and connects to `service` on it (each address in turn), within `deadline`; a
// stop request ends the look-up or the connect at once.
SocketOpening openNetSocket(const std::string &host, const std::string &service,
                            const Deadline &deadline, const StopSignal *stop);

// How a network port opens its connection: openNetSocket, or a test's scripted socket.
using SocketOpener =
    std::function<SocketOpening(const std::string &host, const std::string &service,
                                const Deadline &deadline, const StopSignal *stop)>;

} // namespace tarvel
