// Ctrl+C while an exchange runs. A search or query stops at once (the port's waits wake, nothing
// more is sent); a print job first finishes the line it is printing, and a second Ctrl+C stops
// it at once. SIGTERM and SIGHUP (a dropped SSH session) stop at once.
#pragma once

#include <atomic>

namespace tarvel {
class StopSignal;
}

namespace tarvel::cli {

// Ends the process by `signalNumber` with its default action, as shells expect of a program
// that was interrupted (a loop of runs then ends on Ctrl+C); returns only where that cannot be
// done, and the caller then exits with 128 + the number.
void reraiseSignal(int signalNumber);

// A monitoring plugin's exit status is its state and nothing else. From this call on, SIGINT,
// SIGTERM, SIGHUP and the signals that would end the process with a status of their own
// (SIGUSR1, SIGUSR2, SIGALRM) stop the run as SIGTERM does, and a closed standard output fails
// the write (EPIPE) instead of ending the process (SIGPIPE). Nothing on Windows, which has none
// of these signals.
void endEveryRunWithAState();

class InterruptHandling {
public:
    // `afterLine`: set by the first Ctrl+C of a print job; nullptr for other exchanges.
    InterruptHandling(StopSignal &stop, std::atomic<bool> *afterLine);
    // Puts the previous handlers back.
    ~InterruptHandling();
    InterruptHandling(const InterruptHandling &) = delete;
    InterruptHandling &operator=(const InterruptHandling &) = delete;

    // Called as a print job begins its first line. Until then (the port still connecting) the
    // first Ctrl+C stops at once as for any exchange: there is no line to finish.
    void lineBegins();

    // Whether any stop signal arrived.
    bool interrupted() const;
    // The last stop signal's number (SIGINT, SIGTERM, SIGHUP, and after endEveryRunWithAState
    // SIGUSR1, SIGUSR2, SIGALRM); 0 when none arrived.
    int signalNumber() const;
};

} // namespace tarvel::cli
