// Ctrl+C, Ctrl+Break and the end of the console on Windows: the console runs the handler on a
// thread of its own, which only stores to atomics and sets the stop signal's event. Closing the
// console window, logging off and shutting down end the process as soon as the handler returns,
// which could cut a frame on the line: for those the handler asks the stop and waits until the
// exchange has ended and the port is closed, within the time Windows allows (5 s).
#include "cli/interrupts.h"

#include <windows.h>

#include <csignal>

#include "cli/console.h"
#include "link/stop_signal.h"

namespace tarvel::cli {
namespace {

std::atomic<StopSignal *> g_stop{nullptr};
std::atomic<std::atomic<bool> *> g_afterLine{nullptr};
std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_lineBegun{false};
// Held shared by the handler while it uses the objects above, taken exclusively to withdraw
// them: a handler already running never touches a stop signal that has gone.
SRWLOCK g_using = SRWLOCK_INIT;
// Set once the exchange has ended and the port is closed; made once, never closed (a handler
// may still wait on it while the program ends).
HANDLE g_finished = nullptr;

// Below the 5 s after which Windows ends the process in any case.
constexpr DWORD kCloseWaitMs = 4000;

BOOL WINAPI onConsoleEvent(DWORD event) {
    g_interrupted.store(true);
    AcquireSRWLockShared(&g_using);
    std::atomic<bool> *afterLine = g_afterLine.load();
    if (event == CTRL_C_EVENT && afterLine && g_lineBegun.load() && !afterLine->load()) {
        afterLine->store(true);
        ReleaseSRWLockShared(&g_using);
        static constexpr char kAfterLine[] =
            "\nПечать остановится после текущей строки; ещё раз Ctrl+C — остановить сразу.\n";
        writeToStandardError(kAfterLine, sizeof kAfterLine - 1);
        return TRUE;
    }
    if (StopSignal *stop = g_stop.load()) stop->request();
    ReleaseSRWLockShared(&g_using);
    if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT)
        WaitForSingleObject(g_finished, kCloseWaitMs);
    return TRUE; // handled: the exchange ends by itself and the tool exits in order
}

} // namespace

InterruptHandling::InterruptHandling(StopSignal &stop, std::atomic<bool> *afterLine) {
    if (!g_finished) g_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(g_finished);
    g_stop.store(&stop);
    g_afterLine.store(afterLine);
    g_interrupted.store(false);
    g_lineBegun.store(false);
    // A program started with Ctrl+C ignored (start /b, some services) inherits a flag that keeps
    // every handler from hearing it: cleared first.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptHandling::~InterruptHandling() {
    AcquireSRWLockExclusive(&g_using);
    g_stop.store(nullptr);
    g_afterLine.store(nullptr);
    ReleaseSRWLockExclusive(&g_using);
    // The exchange is over and its port closed (the caller closes it first): a handler waiting
    // for the end of the console may let the process go. Set before the handler is removed, as
    // the system may hold its handler list while a handler runs.
    SetEvent(g_finished);
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}

void InterruptHandling::lineBegins() {
    g_lineBegun.store(true);
}

bool InterruptHandling::interrupted() const {
    return g_interrupted.load();
}

// The console's events stand for SIGINT: the exit status is 130, as a POSIX shell reports it.
int InterruptHandling::signalNumber() const {
    return g_interrupted.load() ? SIGINT : 0;
}

// Windows has no default action to re-raise into; the caller's exit status says it.
void reraiseSignal(int) {}

void endEveryRunWithAState() {}

} // namespace tarvel::cli
