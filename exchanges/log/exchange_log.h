// The exchange log: the port's events, formatted into lines one protocol step each and handed
// to whoever listens (the log window's store, a trace file). Safe to use from the exchange's
// thread and the window's thread at once; with nobody listening it records nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "exchanges/exchange_context.h"
#include "exchanges/log/exchange_formatter.h"
#include "exchanges/log/log_line.h"
#include "exchanges/log/port_event.h"

namespace tarvel {

class LogSink {
public:
    virtual ~LogSink() = default;
    // Called with the log's lock held, on whichever thread recorded: keep it short.
    virtual void write(const LogLine &line) = 0;
};

// Where the log takes its time from; tests give fixed clocks.
struct LogClockSource {
    std::function<LogClock::time_point()> now;
    std::function<std::string()> wallTime; // "04:36:31.120", for the heading of an exchange
};

LogClockSource systemLogClock();

class ExchangeLog {
public:
    explicit ExchangeLog(LogClockSource clock = systemLogClock());
    ~ExchangeLog();
    ExchangeLog(const ExchangeLog &) = delete;
    ExchangeLog &operator=(const ExchangeLog &) = delete;

    // A sink must be detached before it is destroyed.
    void attach(LogSink &sink);
    void detach(LogSink &sink);
    // One relaxed load: the recording port asks before every byte.
    bool recording() const { return recording_.load(std::memory_order_relaxed); }

    LogClock::time_point now() const { return clock_.now(); }
    // Events stamped by the caller; dropped while nobody listens.
    void record(const PortEvent &event);
    // Heads what follows and restarts the time column.
    void beginExchange(const std::string &heading);
    // The idle drain's tick: a line when it threw something away.
    void recordDrain(std::size_t count);
    // A line of the tool's own about the port (a link that was lost); `idle`: between exchanges,
    // headed as the idle drain's lines are.
    void recordNote(const std::string &text, bool idle);
    // Bytes that came where nothing was expected.
    void recordStray(std::span<const std::uint8_t> bytes);
    // Writes the step still pending; a front end calls it when an exchange ends, since the last
    // step of an exchange (a run of time-outs, say) is written only once the next one begins.
    void flush();

private:
    void deliver(LogLine line);
    void writeHeading(const std::string &heading);

    LogClockSource clock_;
    std::atomic<bool> recording_{false};
    std::atomic<bool> betweenExchanges_{
        false}; // the drain has headed its lines since the last exchange
    mutable std::mutex mutex_;
    std::vector<LogSink *> sinks_;
    ExchangeFormatter formatter_;
};

// The heading of a progress report: "Подключение: COM3, 9600", "Поиск ФР: шаг 17 из 63, COM3,
// 9600", "Состояние ФР", "Режим ФР", "Печать: строка 3 из 12".
std::string exchangeHeading(const ExchangeProgress &progress);

// A progress callback that heads each step in `log` and then calls `next` (which may be empty).
std::function<void(const ExchangeProgress &)>
withLogHeadings(ExchangeLog &log, std::function<void(const ExchangeProgress &)> next = {});

} // namespace tarvel
