// Runs a piece of a test in a forked child, so the test process keeps its own identity, mounts
// and limits; as another user needs root, which can become anyone.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tarvel::testing {

// Runs `work` in a forked child (a test that changes what only a process may change: its user,
// its mount namespace, its limits) and gives back what it returned.
inline std::string inChild(const std::function<std::string()> &work) {
    int channel[2];
    if (::pipe(channel) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const std::string message = work();
        [[maybe_unused]] ssize_t written = ::write(channel[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string message;
    char buffer[512];
    for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        message.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return message;
}

// Runs `work` in a child that has become `uid` and `gid` with `groups` as its only supplementary
// groups; what `work` returns comes back, or nothing when the child could not become that user.
inline std::optional<std::string> asUser(uid_t uid, gid_t gid, const std::vector<gid_t> &groups,
                                         const std::function<std::string()> &work) {
    const std::string message = inChild([&]() -> std::string {
        if (::setgroups(groups.size(), groups.data()) == 0 && ::setresgid(gid, gid, gid) == 0 &&
            ::setresuid(uid, uid, uid) == 0)
            return "1" + work();
        return "x";
    });
    if (message.empty() || message[0] == 'x') return std::nullopt;
    return message.substr(1);
}

} // namespace tarvel::testing
