// The last lines of the exchange log, kept in memory for the log window: bounded, so a
// babbling line cannot grow it without end, and read in batches by the window's timer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "exchanges/log/exchange_log.h"

namespace tarvel {

inline constexpr std::size_t kLogLinesKept = 100000;

class LogLineStore : public LogSink {
public:
    explicit LogLineStore(std::size_t capacity = kLogLinesKept);

    void write(const LogLine &line) override;

    struct Batch {
        std::vector<LogLine> lines;
        std::uint64_t missed = 0; // lines that dropped off before the reader came for them
    };
    // The lines written since `cursor` (a count of every line ever written), at most `max` of
    // them; moves the cursor past what it returns. Start with a cursor of 0.
    Batch takeSince(std::uint64_t &cursor, std::size_t max) const;

    // Every line kept, the first one saying how many older lines dropped off when some did.
    // `cursor`, when given, is set to follow the snapshot for takeSince.
    std::vector<LogLine> snapshot(std::uint64_t *cursor = nullptr) const;
    std::uint64_t droppedCount() const;
    std::uint64_t writtenCount() const;
    void clear();

private:
    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<LogLine> lines_;
    std::uint64_t firstIndex_ = 0; // the count of lines written before lines_.front()
    std::uint64_t dropped_ = 0;    // dropped off since the last clear
};

// "… ранние строки отброшены: 12" — the first line of a log that lost its oldest lines.
LogLine droppedLinesNote(std::uint64_t dropped);

} // namespace tarvel
