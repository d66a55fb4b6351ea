// The one way the tests run a server beside themselves: a start that fails ends the wait for
// readiness at once instead of after its deadline, a program deaf to SIGTERM still stops, and a
// port someone else listens on does not make a server look ready.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/child_process.h"
#include "support/loopback.h"

namespace tarvel::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Readiness = ChildProcess::Readiness;

// Every wait here ends within a second when the helper is right; the limits are far above that,
// so only a wait that runs to its limit fails.
constexpr auto kLimit = 30s;
constexpr auto kPromptly = 15s;

TEST(ChildProcess, AStartThatFailsEndsTheWaitAtOnce) {
    ChildProcess child;
    ASSERT_EQ(child.spawn("/bin/sh", {"-c", "exit 3"}), 0);
    const auto began = Clock::now();
    EXPECT_EQ(child.awaitReady([] { return false; }, kLimit), Readiness::Ended);
    EXPECT_LT(Clock::now() - began, kPromptly);
    EXPECT_FALSE(child.running());
    EXPECT_EQ(child.lastExit(), 3);
}

TEST(ChildProcess, APipeHungUpWithoutReadinessEndsTheWait) {
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
    ChildProcess child;
    // The child gets the write end as descriptor 3, closes it and goes on running.
    ASSERT_EQ(child.spawn("/bin/sh", {"-c", "exec 3>&-; exec sleep 60"},
                          [&](posix_spawn_file_actions_t &actions) {
                              posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
                          }),
              0);
    close(pipeFds[1]);
    const auto began = Clock::now();
    EXPECT_EQ(child.awaitReady([] { return false; }, kLimit, pipeFds[0]), Readiness::Closed);
    EXPECT_LT(Clock::now() - began, kPromptly);
    close(pipeFds[0]);
    EXPECT_TRUE(child.running());
    EXPECT_EQ(child.terminate(), 128 + SIGTERM);
}

TEST(ChildProcess, AProgramDeafToTerminateIsKilledAfterTheGraceTime) {
    ChildProcess child;
    // An ignored signal stays ignored across exec; "ready" once the trap is in place.
    int pipeFds[2];
    ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK), 0);
    ASSERT_EQ(child.spawn("/bin/sh", {"-c", "trap '' TERM; echo ready >&3; exec sleep 60"},
                          [&](posix_spawn_file_actions_t &actions) {
                              posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
                          }),
              0);
    close(pipeFds[1]);
    const auto saidReady = [&] {
        char byte;
        return read(pipeFds[0], &byte, 1) == 1;
    };
    ASSERT_EQ(child.awaitReady(saidReady, kLimit, pipeFds[0]), Readiness::Ready);
    close(pipeFds[0]);

    const auto began = Clock::now();
    EXPECT_EQ(child.terminate(200ms), 128 + SIGKILL);
    EXPECT_GE(Clock::now() - began, 200ms);
    EXPECT_LT(Clock::now() - began, kPromptly);
    EXPECT_FALSE(child.running());
}

TEST(ChildProcess, AServerIsReadyOnlyOnAPortItListensOnItself) {
    const int port = freeLoopbackPort();
    // Someone else (this test) takes the port first, as another program might between the
    // pick and the server's start.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);

    ChildProcess server;
    ASSERT_EQ(server.spawn("/bin/sh", {"-c", "exec sleep 60"}), 0);
    EXPECT_TRUE(listensOnLoopback(getpid(), port));
    EXPECT_FALSE(listensOnLoopback(server.pid(), port));
    EXPECT_EQ(server.awaitReady([&] { return listensOnLoopback(server.pid(), port); }, 100ms),
              Readiness::TimedOut);
    close(listener);
    EXPECT_FALSE(listensOnLoopback(getpid(), port));
}

} // namespace
} // namespace tarvel::testing
