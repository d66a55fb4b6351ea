// The last lines of the exchange log, kept in memory for the log window: bounded, so a
// babbling line cannot grow it without end, and read in batches by the window's timer.
//
// A full store holds 100 000 lines, so each costs little: the masked text once, packed with
// the others into large blocks, and of the shown form only the characters it changes (the
// password's and the checksum's digits). Both forms are made again when a line is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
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

    // The memory the kept lines take: the blocks that hold their text and the index of them.
    std::size_t bytesHeld() const;

private:
    // Where one line's bytes stand: its masked text, then either the shown form's changes
    // (three bytes each: the place, low byte first, and the character) or, for a line whose
    // two forms differ in length or beyond 64 KiB, the shown form whole.
    struct Entry {
        std::uint32_t block = 0; // the block's number since the store was made, wrapping
        std::uint32_t offset = 0;
        std::uint32_t length = 0; // of the masked text
        std::uint32_t shown = 0;  // the bytes after it, kShownWhole set for the whole form
    };
    static constexpr std::uint32_t kShownWhole = 0x80000000u;
    struct Block {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
        std::size_t used = 0;
        std::size_t lines = 0; // of the kept lines, those whose bytes stand here
    };

    void store(const LogLine &line);
    void dropOldest();
    LogLine lineAt(const Entry &entry) const;

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::deque<Entry> lines_;
    std::deque<Block> blocks_;
    std::uint32_t firstBlock_ = 0; // the number of blocks_.front()
    std::uint64_t firstIndex_ = 0; // the count of lines written before lines_.front()
    std::uint64_t dropped_ = 0;    // dropped off since the last clear
};

// "… ранние строки отброшены: 12" — the first line of a log that lost its oldest lines.
LogLine droppedLinesNote(std::uint64_t dropped);

} // namespace tarvel
