// The handlers only store to lock-free atomics and call StopSignal::request, which writes one
// byte to a pipe: both are safe inside a signal handler.
#include "cli/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include "link/stop_signal.h"

namespace tarvel::cli {
namespace {

// Turns stop signals into a request on the running exchange's StopSignal, and can end the process
// by the signal itself. A handler receives no object, so the constructor publishes its arguments
// in these globals, where onStopSignal reads them. Only one InterruptHandling may therefore be
// alive at a time. Its destructor withdraws the pointers but keeps the recorded signal.
StopSignal *g_stop = nullptr;
std::atomic<bool> *g_afterLine = nullptr;
std::atomic<bool> g_interrupted{false};
std::atomic<bool> g_lineBegun{false};
std::atomic<int> g_signalNumber{0};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction g_previous[3];

void writeMessage(const char *text, std::size_t length) {
    [[maybe_unused]] ssize_t n = write(STDERR_FILENO, text, length);
}

extern "C" void onStopSignal(int number) {
    g_interrupted.store(true);
    g_signalNumber.store(number);
    // The flag doubles as the memory of the first Ctrl+C: a second SIGINT finds it set and falls
    // through to request().
    if (number == SIGINT && g_afterLine && g_lineBegun.load() && !g_afterLine->load()) {
        g_afterLine->store(true);
        static constexpr char kAfterLine[] =
            "\nПечать остановится после текущей строки; ещё раз Ctrl+C — остановить сразу.\n";
        writeMessage(kAfterLine, sizeof kAfterLine - 1);
        return;
    }
    if (g_stop) g_stop->request();
}

} // namespace

// main calls this before any InterruptHandling exists, so the constructor saves onStopSignal as
// the previous handler. After the destructor a late signal is still recorded, but with g_stop null
// it requests nothing.
void endEveryRunWithAState() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int number : kSignals)
        sigaddset(&action.sa_mask, number);
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM})
        sigaction(number, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

InterruptHandling::InterruptHandling(StopSignal &stop, std::atomic<bool> *afterLine) {
    // Set before the handlers go in, since a signal may arrive as soon as sigaction returns.
    g_stop = &stop;
    g_afterLine = afterLine;
    g_interrupted.store(false);
    g_lineBegun.store(false);
    g_signalNumber.store(0);
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // Blocking all three while one is handled keeps a second Ctrl+C from landing between the
    // flag's test and its store.
    for (int number : kSignals)
        sigaddset(&action.sa_mask, number);
    action.sa_flags = 0; // no SA_RESTART: a wait the signal ends is retried by its own loop
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
}

InterruptHandling::~InterruptHandling() {
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    g_stop = nullptr;
    g_afterLine = nullptr;
}

void InterruptHandling::lineBegins() {
    g_lineBegun.store(true);
}

bool InterruptHandling::interrupted() const {
    return g_interrupted.load();
}

int InterruptHandling::signalNumber() const {
    return g_signalNumber.load();
}

void reraiseSignal(int signalNumber) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
    // A blocked signal would stay pending and raise would return with the process still running.
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signalNumber);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signalNumber);
}

} // namespace tarvel::cli
