// Runs one exchange at a time off the window's thread, so the window keeps painting and
// answering the desktop while the register is waited for. Results and progress come back to
// the window's thread as queued calls.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <thread>

#include "link/stop_signal.h"

class ExchangeRunner : public QObject {
    Q_OBJECT
public:
    explicit ExchangeRunner(QObject *parent = nullptr);
    ~ExchangeRunner() override;

    bool running() const { return worker_.joinable(); }
    // Runs `work` on a thread of its own; then `done` on the window's thread. Refused (false)
    // while another exchange runs.
    bool start(std::function<void()> work, std::function<void()> done);
    // Queues `call` to run on the window's thread; from the exchange's thread.
    void post(std::function<void()> call);

    // Stops at once: every wait wakes, nothing more is sent.
    void requestStop() { stop_.request(); }
    // A print job stops once the line being printed is done.
    void requestStopAfterLine() { stopAfterLine_.store(true); }
    tarvel::StopSignal &stopSignal() { return stop_; }
    const std::atomic<bool> &stopAfterLine() const { return stopAfterLine_; }

    // Stops the running exchange and waits for its thread; its `done` still runs, here.
    void stopAndWait();

signals:
    void finished();

private:
    void finish();

    std::thread worker_;
    std::function<void()> done_;
    tarvel::StopSignal stop_;
    std::atomic<bool> stopAfterLine_{false};
};
