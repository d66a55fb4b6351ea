// Loopback TCP for the tests' network servers: a port nobody listens on, a connection to one,
// and whether a given process itself listens on one (read from /proc, so the check opens no
// connection: a connection to ser2net would open the serial device behind it).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace tarvel::testing {

// A loopback TCP port nothing listens on now (the kernel's pick for a socket bound to port 0).
inline int freeLoopbackPort() {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    const bool bound = fd >= 0 &&
                       bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                       getsockname(fd, reinterpret_cast<sockaddr *>(&address), &size) == 0;
    if (fd >= 0) close(fd);
    if (!bound) throw std::runtime_error("no free loopback port");
    return ntohs(address.sin_port);
}

// A connected socket to 127.0.0.1:port, or -1.
inline int connectToLoopback(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) return fd;
    close(fd);
    return -1;
}

// The inode of the socket listening on 127.0.0.1:port, from the kernel's table; 0 when none.
inline unsigned long loopbackListenerInode(int port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
    std::getline(table, line); // the heading
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout;
        unsigned long inode = 0;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
            timeout >> inode;
        if (local == wanted && state == "0A") return inode;
    }
    return 0;
}

// True when `pid` itself holds the socket listening on 127.0.0.1:port. A port taken by some
// other program between the pick and the server's start does not count, so the server that
// could not bind it is not mistaken for ready.
inline bool listensOnLoopback(pid_t pid, int port) {
    const unsigned long inode = loopbackListenerInode(port);
    if (inode == 0) return false;
    const std::string socket = "socket:[" + std::to_string(inode) + "]";
    try {
        for (const auto &entry :
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
            std::error_code closed; // a descriptor may close while we look
            if (std::filesystem::read_symlink(entry.path(), closed).string() == socket) return true;
        }
    } catch (const std::filesystem::filesystem_error &) {
        // the process ended while we looked
    }
    return false;
}

} // namespace tarvel::testing
