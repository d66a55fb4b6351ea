// Ctrl+C and Ctrl+Break on Windows: the console runs the handler on a thread of its own, which
// only stores to atomics and sets the stop signal's event. Closing the console window, logging
// off and shutting down stop at once.
#ifdef _WIN32
#include "cli/interrupts.h"

#include <windows.h>

#include <csignal>

#include "link/stop_signal.h"

namespace tarvel::cli {
namespace {

StopSignal *g_stop = nullptr;
std::atomic<bool> *g_afterLine = nullptr;
std::atomic<bool> g_interrupted{false};

BOOL WINAPI onConsoleEvent(DWORD event) {
    g_interrupted.store(true);
    if (event == CTRL_C_EVENT && g_afterLine && !g_afterLine->load()) {
        g_afterLine->store(true);
        static constexpr char kAfterLine[] =
            "\nПечать остановится после текущей строки; ещё раз Ctrl+C — остановить сразу.\n";
        DWORD written = 0;
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), kAfterLine, sizeof kAfterLine - 1, &written,
                  nullptr);
        return TRUE;
    }
    if (g_stop) g_stop->request();
    return TRUE; // handled: the exchange ends by itself and the tool exits in order
}

} // namespace

InterruptHandling::InterruptHandling(StopSignal &stop, std::atomic<bool> *afterLine) {
    g_stop = &stop;
    g_afterLine = afterLine;
    g_interrupted.store(false);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

InterruptHandling::~InterruptHandling() {
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
    g_stop = nullptr;
    g_afterLine = nullptr;
}

bool InterruptHandling::interrupted() const { return g_interrupted.load(); }

// The console's events stand for SIGINT: the exit status is 130, as a POSIX shell reports it.
int InterruptHandling::signalNumber() const { return g_interrupted.load() ? SIGINT : 0; }

// Windows has no default action to re-raise into; the caller's exit status says it.
void reraiseSignal(int) {}

} // namespace tarvel::cli
#endif
