// The exchange log's recording and its sinks.
#include "exchanges/log/exchange_log.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "platform/local_time.h"

namespace tarvel {

// Turns port events into log lines for the attached sinks. Events come in through record() or the
// helpers that build them, pass into the formatter under one mutex, and return as finished lines
// through deliver(). An atomic flag lets callers skip this without the lock while no sink is
// attached. A second flag remembers that lines between exchanges already have their heading;
// beginExchange() clears it. withLogHeadings() hooks the log to progress reports, so that each
// step heads its own lines.
LogClockSource systemLogClock() {
    return {[] { return LogClock::now(); },
            [] {
                // A single reading gives both the seconds and the milliseconds, so the two parts
                // of the text belong to the same instant.
                const auto now = std::chrono::system_clock::now();
                const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
                const auto ms =
                    std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch())
                        .count() %
                    1000;
                const std::tm local = platform::localTime(seconds);
                char text[32];
                std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min,
                              local.tm_sec, static_cast<int>(ms));
                return std::string(text);
            }};
}

// The formatter's callback holds this object's address, so the log must stay where it was built.
ExchangeLog::ExchangeLog(LogClockSource clock)
    : clock_(std::move(clock)), formatter_([this](LogLine line) { deliver(std::move(line)); }) {}

ExchangeLog::~ExchangeLog() = default;

void ExchangeLog::attach(LogSink &sink) {
    const std::lock_guard lock(mutex_);
    // A sink attached twice is still listed once: it gets each line once, and one detach() removes
    // it.
    if (std::find(sinks_.begin(), sinks_.end(), &sink) == sinks_.end()) sinks_.push_back(&sink);
    recording_.store(true, std::memory_order_relaxed);
}

void ExchangeLog::detach(LogSink &sink) {
    const std::lock_guard lock(mutex_);
    // The sink still gets the step that was pending when it was attached, but not a frame
    // still being sent: that goes whole to whoever listens at its end.
    formatter_.flush();
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), &sink), sinks_.end());
    if (sinks_.empty()) formatter_.forgetFrameInProgress();
    recording_.store(!sinks_.empty(), std::memory_order_relaxed);
}

// Runs inside the formatter's calls, with mutex_ already held. It must not lock again, and a sink
// must not call record(), flush() or detach() from write(), since the mutex is not recursive.
void ExchangeLog::deliver(LogLine line) {
    for (LogSink *sink : sinks_)
        sink->write(line);
}

void ExchangeLog::record(const PortEvent &event) {
    if (!recording()) return;
    const std::lock_guard lock(mutex_);
    // recording() was read without the lock, so the last sink may have gone since. Without this
    // second test the formatter would gather a step that nobody listens to.
    if (sinks_.empty()) return;
    formatter_.add(event);
}

void ExchangeLog::beginExchange(const std::string &heading) {
    if (!recording()) return;
    betweenExchanges_.store(false, std::memory_order_relaxed);
    writeHeading(heading);
}

void ExchangeLog::writeHeading(const std::string &heading) {
    PortEvent event;
    event.kind = PortEvent::Kind::Heading;
    event.at = now();
    event.text = heading;
    // The wall clock may be left empty and the heading then has no time; clock_.now has no such
    // test and must be set.
    event.detail = clock_.wallTime ? clock_.wallTime() : std::string();
    record(event);
}

void ExchangeLog::recordDrain(std::size_t count) {
    // An empty tick returns before the flag is touched, so no heading appears with nothing under
    // it.
    if (count == 0 || !recording()) return;
    // What the idle drain throws away belongs to no exchange: it gets a heading and a time
    // column of its own, once for each spell between two exchanges.
    if (!betweenExchanges_.exchange(true, std::memory_order_relaxed))
        writeHeading("Между обменами");
    PortEvent event;
    event.kind = PortEvent::Kind::Drained;
    event.at = now();
    event.count = count;
    record(event);
}

void ExchangeLog::recordNote(const std::string &text, bool idle) {
    if (!recording()) return;
    // exchange() sets the flag and returns its old value, so only the first idle note or drain
    // writes the heading. An idle note followed by drains of 3 and 5 bytes gives one heading and
    // three events.
    if (idle && !betweenExchanges_.exchange(true, std::memory_order_relaxed))
        writeHeading("Между обменами");
    PortEvent event;
    event.kind = PortEvent::Kind::Note;
    event.at = now();
    event.text = text;
    record(event);
}

void ExchangeLog::recordStray(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || !recording()) return;
    PortEvent event;
    event.kind = PortEvent::Kind::Stray;
    event.at = now();
    event.count = bytes.size();
    // The string serves as a byte buffer here: it may hold zeros, and its length is the number of
    // bytes.
    event.text.assign(bytes.begin(), bytes.end());
    record(event);
}

void ExchangeLog::flush() {
    const std::lock_guard lock(mutex_);
    formatter_.flush();
}

std::string exchangeHeading(const ExchangeProgress &progress) {
    using Kind = ExchangeProgress::Kind;
    switch (progress.kind) {
    case Kind::Connect:
        return "Подключение: " + progress.port + ", " + progress.speed;
    case Kind::SearchStep:
        return "Поиск ФР: шаг " + std::to_string(progress.step) + " из " +
               std::to_string(progress.total) + ", " + progress.port + ", " + progress.speed;
    case Kind::SearchStatus:
    case Kind::Status:
        return "Состояние ФР";
    case Kind::Mode:
        return "Режим ФР";
    case Kind::PrintLine:
        return "Печать: строка " + std::to_string(progress.step) + " из " +
               std::to_string(progress.total);
    case Kind::Waiting:
        break; // no step of its own: the log shows the time-outs themselves
    }
    return {};
}

std::function<void(const ExchangeProgress &)>
withLogHeadings(ExchangeLog &log, std::function<void(const ExchangeProgress &)> next) {
    return [&log, next = std::move(next)](const ExchangeProgress &progress) {
        // Waiting has no heading text, so it must not begin an exchange. The heading is recorded
        // before `next` runs; `log` is captured by reference and must outlive the callback.
        if (progress.kind != ExchangeProgress::Kind::Waiting && log.recording())
            log.beginExchange(exchangeHeading(progress));
        if (next) next(progress);
    };
}

} // namespace tarvel
