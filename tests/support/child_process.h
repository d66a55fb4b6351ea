// A server program a test runs beside itself (tarvel-sim, ser2net, prometheus-node-exporter):
// started with posix_spawn, its standard input on /dev/null, asked whether it is still running,
// and stopped with SIGTERM (SIGKILL after a grace time) or at once with SIGKILL. Also the
// loopback helpers the network servers' tests share.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace tarvel::testing {

class ChildProcess {
public:
    // Extra file actions for the child (where its output goes, a pipe it inherits).
    using FileActions = std::function<void(posix_spawn_file_actions_t &)>;

    ChildProcess() = default;
    ~ChildProcess() { terminate(); }
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts `binary` (looked up in PATH when it has no slash) with `args` after its name.
    // Returns posix_spawn's error number, 0 when it started.
    int spawn(const std::string &binary, std::vector<std::string> args,
              const FileActions &fileActions = {}) {
        std::string name = binary;
        std::vector<char *> argv{name.data()};
        for (std::string &arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (fileActions) fileActions(actions);
        const int failed =
            binary.find('/') == std::string::npos
                ? posix_spawnp(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ)
                : posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) pid_ = -1;
        return failed;
    }

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }

    // True (and the child reaped) when it has ended on its own.
    bool ended() {
        if (pid_ <= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        return true;
    }

    // SIGTERM, then waits for the exit; SIGKILL after `grace`. Gives the exit status, or 128 +
    // the signal when it died of one; -1 when it was not running.
    int terminate(std::chrono::seconds grace = std::chrono::seconds(20)) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        int status = 0;
        const auto giveUp = std::chrono::steady_clock::now() + grace;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > giveUp) {
                ::kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // SIGKILL: the program vanishes at once, mid-exchange if one runs, as a pulled cable would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    void signal(int number) const {
        if (pid_ > 0) ::kill(pid_, number);
    }

private:
    pid_t pid_ = -1;
};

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

} // namespace tarvel::testing
