// The bounded store of log lines.
#include "exchanges/log/log_line_store.h"

#include <algorithm>

namespace tarvel {

LogLineStore::LogLineStore(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

void LogLineStore::write(const LogLine &line) {
    const std::lock_guard lock(mutex_);
    lines_.push_back(line);
    if (lines_.size() > capacity_) {
        lines_.pop_front();
        ++firstIndex_;
        ++dropped_;
    }
}

LogLineStore::Batch LogLineStore::takeSince(std::uint64_t &cursor, std::size_t max) const {
    const std::lock_guard lock(mutex_);
    Batch batch;
    const std::uint64_t end = firstIndex_ + lines_.size();
    if (cursor > end) cursor = end; // the store was cleared and refilled less far
    if (cursor < firstIndex_) {
        batch.missed = firstIndex_ - cursor;
        cursor = firstIndex_;
    }
    const std::size_t from = static_cast<std::size_t>(cursor - firstIndex_);
    const std::size_t count = std::min(max, lines_.size() - from);
    batch.lines.assign(lines_.begin() + static_cast<std::ptrdiff_t>(from),
                       lines_.begin() + static_cast<std::ptrdiff_t>(from + count));
    cursor += count;
    return batch;
}

std::vector<LogLine> LogLineStore::snapshot(std::uint64_t *cursor) const {
    const std::lock_guard lock(mutex_);
    if (cursor) *cursor = firstIndex_ + lines_.size();
    std::vector<LogLine> lines;
    lines.reserve(lines_.size() + 1);
    if (dropped_ > 0) lines.push_back(droppedLinesNote(dropped_));
    lines.insert(lines.end(), lines_.begin(), lines_.end());
    return lines;
}

std::uint64_t LogLineStore::droppedCount() const {
    const std::lock_guard lock(mutex_);
    return dropped_;
}

std::uint64_t LogLineStore::writtenCount() const {
    const std::lock_guard lock(mutex_);
    return firstIndex_ + lines_.size();
}

void LogLineStore::clear() {
    const std::lock_guard lock(mutex_);
    firstIndex_ += lines_.size();
    lines_.clear();
    dropped_ = 0;
}

LogLine droppedLinesNote(std::uint64_t dropped) {
    return {"… ранние строки отброшены: " + std::to_string(dropped), {}};
}

} // namespace tarvel
