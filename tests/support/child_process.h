// A server program a test runs beside itself (tarvel-sim, ser2net, prometheus-node-exporter),
// the one way the tests start, await, stop and reap one: started with posix_spawn, its standard
// input on /dev/null; ready when a condition of its own holds, awaited with a deadline in poll()
// on the child's pidfd, so a child that dies at start ends the wait at once; stopped with
// SIGTERM (SIGKILL after a grace time) or at once with SIGKILL, and always reaped.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

extern char **environ;

namespace tarvel::testing {

class ChildProcess {
public:
    // Extra file actions for the child (where its output goes, a pipe it inherits).
    using FileActions = std::function<void(posix_spawn_file_actions_t &)>;

    enum class Readiness { Ready, Ended, Closed, TimedOut };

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
        if (failed != 0) {
            pid_ = -1;
            return failed;
        }
        // The child stays unreaped until we wait for it, so its pid cannot be reused here.
        // (The system call itself: glibc 2.36's wrapper is not declared for C++.)
        pidfd_ = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
        return 0;
    }

    pid_t pid() const { return pid_; }
    bool running() const { return pid_ > 0; }

    // Waits until `isReady()` holds. It is asked at once, whenever `wakeFd` (when given) turns
    // readable, and every `recheck` besides, for a condition nothing announces (a port that
    // starts to listen). Ended when the child ends first (it is reaped); Closed when `wakeFd`
    // hangs up first, so nothing more can come; TimedOut after `limit`.
    Readiness awaitReady(const std::function<bool()> &isReady, std::chrono::milliseconds limit,
                         int wakeFd = -1,
                         std::chrono::milliseconds recheck = std::chrono::milliseconds(5)) {
        using Clock = std::chrono::steady_clock;
        const auto giveUp = Clock::now() + limit;
        while (true) {
            if (isReady()) return Readiness::Ready;
            if (ended()) return Readiness::Ended;
            // Rounded up: a wait cut to the millisecond below would give up before `limit`.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(giveUp - Clock::now());
            if (left.count() <= 0) return Readiness::TimedOut;
            pollfd watched[2] = {{pidfd_, POLLIN, 0}, {wakeFd, POLLIN, 0}};
            const int count = wakeFd >= 0 ? 2 : 1;
            const int timeout = static_cast<int>(std::min(left, recheck).count());
            if (poll(watched, count, timeout) > 0 && count == 2 &&
                (watched[1].revents & (POLLHUP | POLLERR | POLLNVAL)) &&
                !(watched[1].revents & POLLIN))
                return isReady() ? Readiness::Ready
                       : ended() ? Readiness::Ended
                                 : Readiness::Closed;
        }
    }

    // True (and the child reaped) when it has ended on its own.
    bool ended() {
        if (pid_ <= 0) return true;
        if (waitpid(pid_, &status_, WNOHANG) != pid_) return false;
        forget();
        return true;
    }

    // SIGTERM, then waits for the exit; SIGKILL after `grace`. Gives the exit status, or 128 +
    // the signal when it died of one; -1 when it was not running.
    int terminate(std::chrono::milliseconds grace = std::chrono::seconds(20)) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, SIGTERM);
        if (!awaitExit(grace)) {
            ::kill(pid_, SIGKILL);
            reap();
        }
        return lastExit();
    }

    // SIGKILL: the program vanishes at once, mid-exchange if one runs, as a pulled cable would.
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        reap();
    }

    // Until the child ends on its own (reaped then); false when it still runs after `limit`.
    bool awaitExit(std::chrono::milliseconds limit) {
        // Without a pidfd (a kernel before 5.3) the exit is looked for every few milliseconds.
        const auto recheck = pidfd_ >= 0 ? limit : std::chrono::milliseconds(5);
        return awaitReady([] { return false; }, limit, -1, recheck) == Readiness::Ended;
    }

    // How the child that was reaped last ended: its exit status, or 128 + the signal.
    int lastExit() const {
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

    void signal(int number) const {
        if (pid_ > 0) ::kill(pid_, number);
    }

private:
    void reap() {
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        forget();
    }

    void forget() {
        if (pidfd_ >= 0) close(pidfd_);
        pidfd_ = -1;
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int pidfd_ = -1;
    int status_ = 0;
};

} // namespace tarvel::testing
