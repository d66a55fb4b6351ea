// A listening socket on loopback at a port the system picks, for the test servers that stand in
// for a network serial server.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tarvel::testing {

// Listens on 127.0.0.1 with room for `backlog` waiting connections; sets `port` to the port
// taken. Throws when the system refuses.
inline int listenOnLoopback(int backlog, int &port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) ||
        listen(fd, backlog) || getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size)) {
        if (fd >= 0) close(fd);
        throw std::runtime_error("cannot listen on loopback");
    }
    port = ntohs(address.sin_port);
    return fd;
}

} // namespace tarvel::testing
