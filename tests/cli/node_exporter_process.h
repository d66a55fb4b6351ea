// Debian's prometheus-node-exporter for a test: started on a free loopback port with only the
// textfile collector reading a folder of the test's, scraped over HTTP, stopped on destruction.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program; start() hands the environment on to the exporter.
extern char **environ;

namespace tarvel::testing {

// Owns one child process. pid_ is positive only while there is a child not yet waited for, and
// every method that starts or ends it keeps to that.
class NodeExporterProcess {
public:
    static constexpr const char *kBinary = "/usr/bin/prometheus-node-exporter";

    // Throws std::runtime_error when it does not come up (after a few tries for a free port).
    NodeExporterProcess(const std::string &textfileDir, const std::string &logPath) {
        // Each try takes a new port, as another process may grab the last one between its choice
        // and the exporter's start. stop() clears pid_ after a failed try, which lets the loop go
        // on; a live child ends it.
        for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
            port_ = freeLoopbackPort();
            start(textfileDir, logPath);
            if (!awaitListening()) stop();
        }
        if (pid_ <= 0) throw std::runtime_error("node_exporter did not come up; see " + logPath);
    }
    ~NodeExporterProcess() { stop(); }
    NodeExporterProcess(const NodeExporterProcess &) = delete;
    NodeExporterProcess &operator=(const NodeExporterProcess &) = delete;

    // The body of GET /metrics; nullopt when the request fails.
    std::optional<std::string> scrape() const {
        const int fd = connectTo(port_);
        if (fd < 0) return std::nullopt;
        // HTTP/1.0 without keep-alive has the server close the connection after its reply, so the
        // end of the stream marks the end of the body.
        const std::string request = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        std::string response;
        // When the request is not written whole, response stays empty and the check below returns
        // nullopt.
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            pollfd readable{fd, POLLIN, 0};
            char buffer[8192];
            // The ten seconds limit each wait for data, not the whole reply.
            while (poll(&readable, 1, 10000) > 0) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0) break;
                response.append(buffer, static_cast<std::size_t>(n));
            }
        }
        close(fd);
        const auto body = response.find("\r\n\r\n");
        // The status must follow the first space: in "HTTP/1.0 200 OK" both searches give 8. A 200
        // further on in an error reply gives a different position and is refused.
        if (!response.starts_with("HTTP/1.") || response.find(" 200 ") != response.find(' ') ||
            body == std::string::npos)
            return std::nullopt;
        return response.substr(body + 4);
    }

private:
    // Binds to port 0, for which the kernel picks a free port, and reads the choice back with
    // getsockname. The socket is closed again so that the exporter can bind there.
    static int freeLoopbackPort() {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("no free loopback port");
        close(fd);
        return ntohs(address.sin_port);
    }

    // Takes the port in host byte order. A descriptor it returns is the caller's to close; -1
    // means no connection.
    static int connectTo(int port) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            return fd;
        if (fd >= 0) close(fd);
        return -1;
    }

    void start(const std::string &textfileDir, const std::string &logPath) {
        std::vector<std::string> args{kBinary,
                                      "--web.listen-address=127.0.0.1:" + std::to_string(port_),
                                      "--collector.disable-defaults",
                                      "--collector.textfile",
                                      "--collector.textfile.directory=" + textfileDir,
                                      "--web.disable-exporter-metrics"};
        // posix_spawn wants writable, null-terminated pointers. They point into args, which must
        // not change or go away before the call.
        std::vector<char *> argv;
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(),
                                         O_WRONLY | O_CREAT | O_APPEND, 0644);
        // The actions run in the order added, so descriptor 1 is already the log when standard
        // error is made a copy of it. The log is opened for appending, which keeps the output of
        // earlier tries.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int failed = posix_spawn(&pid_, kBinary, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // Marks that there is no child, so awaitListening() returns false at once and stop() does
        // nothing.
        if (failed != 0) pid_ = -1;
    }

    // Until it accepts a connection; false when it ended first (its port was taken) or after a
    // generous start-up time.
    bool awaitListening() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pid_ > 0 && std::chrono::steady_clock::now() < giveUp) {
            if (const int fd = connectTo(port_); fd >= 0) {
                close(fd);
                return true;
            }
            int status = 0;
            // This call has reaped the child, so its number may be reused; pid_ is cleared to keep
            // stop() from signalling a stranger. After a time-out pid_ stays set, and the
            // constructor's stop() ends the child.
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    void stop() {
        // Makes a second call harmless, and matters for more than speed: kill(-1, ...) would
        // signal every process the user may signal.
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Zero means still running. The exporter gets ten seconds to end on SIGTERM; after SIGKILL
        // the wait may block, as that signal cannot be ignored. Either way the child is reaped and
        // leaves no zombie.
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace tarvel::testing
