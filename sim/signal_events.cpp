// Self-pipe signal handling: the handlers only set a flag and write one byte.
#include "signal_events.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace sim {

namespace {

int pipeFds[2] = {-1, -1};
volatile sig_atomic_t stopFlag = 0;
volatile sig_atomic_t noiseFlag = 0;

void onSignal(int number) {
    int savedErrno = errno;
    if (number == SIGUSR1)
        noiseFlag = 1;
    else
        stopFlag = 1;
    char wake = 0;
    [[maybe_unused]] ssize_t ignored = write(pipeFds[1], &wake, 1);
    errno = savedErrno;
}

} // namespace

void installSignalEvents() {
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("cannot create the signal pipe");
    struct sigaction action {};
    action.sa_handler = onSignal;
    // Restarted writes keep the tape whole when it goes to a pipe; poll() and the pacing
    // sleep still return at once, and the pipe byte wakes them in any case.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP, SIGUSR1})
        sigaction(number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

int signalEventFd() {
    return pipeFds[0];
}

void drainSignalEvents() {
    char buffer[64];
    while (read(pipeFds[0], buffer, sizeof buffer) > 0) {
    }
}

bool stopRequested() {
    return stopFlag != 0;
}

bool noiseRequested() {
    return noiseFlag != 0;
}

void clearNoiseRequest() {
    noiseFlag = 0;
}

} // namespace sim
