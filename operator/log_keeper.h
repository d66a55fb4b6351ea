// The exchange log as the operator's window keeps it: the recorder in front of the window's
// port, the trace file of "--trace FILE", and the saved log. The log records from the start of
// the program into its bounded store (the last 100 000 lines), whether or not its window is open.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "exchanges/exchange_context.h"
#include "exchanges/log/exchange_log.h"
#include "exchanges/log/log_line_store.h"
#include "exchanges/log/recording_port.h"
#include "exchanges/log/trace_file.h"
#include "link/port_holder.h"

namespace tarvel {

class OperatorView;

class LogKeeper {
public:
    // `driver` and `view` outlive the keeper.
    LogKeeper(OperatorView &view, PortHolder &driver);
    ~LogKeeper();
    LogKeeper(const LogKeeper &) = delete;
    LogKeeper &operator=(const LogKeeper &) = delete;

    // The port to give the exchanges: the window's port with the recorder in front.
    SerialPort &port();
    ExchangeLog &log() { return log_; }
    // The bounded store the log records into from the start; the log window reads it.
    LogLineStore &store() { return store_; }
    // A progress callback that heads each step in the log and then calls `next`.
    std::function<void(const ExchangeProgress &)>
    headings(std::function<void(const ExchangeProgress &)> next = {});
    // An exchange is over: its last step goes into the log now.
    void exchangeEnded() { log_.flush(); }
    // The idle drain's tick.
    void recordDrain(std::size_t count) { log_.recordDrain(count); }

    // Appends the log to `path` as it happens, password masked; false and why when it cannot.
    bool startTrace(const std::string &path, std::string &error);

    // "Сохранить журнал…": asks for a file name and writes the log there, the password as the
    // log window shows it; a file that shows it is made its owner's alone, and the save says so.
    void saveLog(bool passwordShown);
    // A saved log: the header naming the tool, port, device and speed, then the lines.
    // `holdsPassword`: set when a line of the text shows the password or a checksum.
    std::string savedText(bool passwordShown, bool *holdsPassword = nullptr) const;

private:
    class NotingPort;
    // The trace file's first failed write, told once; the exchanges go on without it.
    void traceFailed(const std::string &reason);
    std::string header(bool passwordShown) const;

    OperatorView &view_;
    ExchangeLog log_;
    LogLineStore store_;
    std::unique_ptr<TraceFile> trace_;
    std::unique_ptr<NotingPort> port_;

    // The port last opened, for the saved log's header: written on the exchange's thread.
    mutable std::mutex openedMutex_;
    std::string openedName_, openedDevice_;
    std::uint32_t openedSpeed_ = 0;
};

} // namespace tarvel
