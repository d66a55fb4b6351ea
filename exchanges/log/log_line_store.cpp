// The bounded store of log lines.
#include "exchanges/log/log_line_store.h"

#include <algorithm>
#include <cstring>

namespace tarvel {

namespace {

// Large enough that a block's own cost vanishes among its lines, small enough that the
// block a dropped line leaves behind is soon emptied.
constexpr std::size_t kBlockBytes = 64 * 1024;
// Two bytes for the place and one for the character; changesOf() writes this layout and lineAt()
// reads it, so they must change together.
constexpr std::size_t kBytesPerChange = 3;
// The farthest place that two bytes can hold.
constexpr std::size_t kFarthestChange = 0xFFFF;

// The places where the shown form differs from the masked one; false when they cannot be
// told as changes of single characters.
bool changesOf(const LogLine &line, std::string &changes) {
    // Changes only replace characters, so forms of unequal length cannot be told this way.
    if (line.revealed.size() != line.text.size()) return false;
    for (std::size_t i = 0; i < line.text.size(); ++i) {
        if (line.text[i] == line.revealed[i]) continue;
        if (i > kFarthestChange) return false;
        // Place 300 is 0x012C and goes in as 2C, 01. If a later place proves too far, the changes
        // gathered so far remain in the string, and the caller must replace them.
        changes += static_cast<char>(i & 0xFF);
        changes += static_cast<char>(i >> 8);
        changes += line.revealed[i];
    }
    return true;
}

} // namespace

// A capacity of 0 is raised to 1, so the line just written is always kept.
LogLineStore::LogLineStore(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

void LogLineStore::write(const LogLine &line) {
    const std::lock_guard lock(mutex_);
    store(line);
    // One line comes in and at most one goes out, so the store never stays above its capacity.
    // firstIndex_ moves with the drop, which keeps firstIndex_ + lines_.size() equal to the count
    // of lines ever written.
    if (lines_.size() > capacity_) {
        dropOldest();
        ++firstIndex_;
        ++dropped_;
    }
}

void LogLineStore::store(const LogLine &line) {
    Entry entry;
    std::string shown;
    bool whole = false;
    if (!line.revealed.empty() && !changesOf(line, shown)) {
        whole = true;
        // Replaces any changes gathered before changesOf() gave up.
        shown = line.revealed;
    }
    entry.length = static_cast<std::uint32_t>(line.text.size());
    // The top bit marks the whole form, which leaves 31 bits for the length.
    entry.shown = static_cast<std::uint32_t>(shown.size()) | (whole ? kShownWhole : 0);
    const std::size_t need = line.text.size() + shown.size();
    // A line's bytes are never split between blocks: when they do not fit, the rest of the last
    // block stays unused.
    if (blocks_.empty() || blocks_.back().size - blocks_.back().used < need) {
        Block block;
        // A line longer than the usual block gets a block of exactly its own size.
        block.size = std::max(kBlockBytes, need);
        block.bytes = std::make_unique_for_overwrite<char[]>(block.size);
        blocks_.push_back(std::move(block));
    }
    Block &block = blocks_.back();
    // Numbers count blocks ever made, so entries stay valid when front blocks go. With firstBlock_
    // 7 and three blocks, the last is number 9 at index 2; after one drop it is 9 - 8 = 1.
    // Unsigned subtraction keeps this right across the wrap.
    entry.block = firstBlock_ + static_cast<std::uint32_t>(blocks_.size() - 1);
    entry.offset = static_cast<std::uint32_t>(block.used);
    std::memcpy(block.bytes.get() + block.used, line.text.data(), line.text.size());
    std::memcpy(block.bytes.get() + block.used + line.text.size(), shown.data(), shown.size());
    block.used += need;
    ++block.lines;
    lines_.push_back(entry);
}

void LogLineStore::dropOldest() {
    const Entry &oldest = lines_.front();
    Block &block = blocks_[oldest.block - firstBlock_];
    // The block is found and its count lowered before pop_front(), which ends the life of
    // `oldest`.
    --block.lines;
    lines_.pop_front();
    // The block still being filled stays, empty or not.
    while (blocks_.size() > 1 && blocks_.front().lines == 0) {
        blocks_.pop_front();
        ++firstBlock_;
    }
}

LogLine LogLineStore::lineAt(const Entry &entry) const {
    const Block &block = blocks_[entry.block - firstBlock_];
    const char *bytes = block.bytes.get() + entry.offset;
    LogLine line;
    line.text.assign(bytes, entry.length);
    const char *shown = bytes + entry.length;
    const std::uint32_t shownLength = entry.shown & ~kShownWhole;
    if (entry.shown & kShownWhole) {
        line.revealed.assign(shown, shownLength);
    } else if (shownLength > 0) {
        line.revealed = line.text;
        for (std::size_t i = 0; i + kBytesPerChange <= shownLength; i += kBytesPerChange) {
            // The casts to unsigned char keep bytes from 0x80 up from turning negative. 2C, 01
            // gives 44 + 256 = 300.
            const std::size_t at =
                static_cast<unsigned char>(shown[i]) |
                static_cast<std::size_t>(static_cast<unsigned char>(shown[i + 1])) << 8;
            line.revealed[at] = shown[i + 2];
        }
    }
    return line;
}

LogLineStore::Batch LogLineStore::takeSince(std::uint64_t &cursor, std::size_t max) const {
    const std::lock_guard lock(mutex_);
    Batch batch;
    const std::uint64_t end = firstIndex_ + lines_.size();
    if (cursor > end) cursor = end; // the store was cleared and refilled less far
    if (cursor < firstIndex_) {
        // A cursor of 20 with the oldest kept line at 50 reports 30 missed, and reading goes on
        // from 50.
        batch.missed = firstIndex_ - cursor;
        cursor = firstIndex_;
    }
    const std::size_t from = static_cast<std::size_t>(cursor - firstIndex_);
    const std::size_t count = std::min(max, lines_.size() - from);
    batch.lines.reserve(count);
    for (std::size_t i = from; i < from + count; ++i)
        batch.lines.push_back(lineAt(lines_[i]));
    cursor += count;
    return batch;
}

std::vector<LogLine> LogLineStore::snapshot(std::uint64_t *cursor) const {
    const std::lock_guard lock(mutex_);
    // Set under the same lock as the copying, so a following takeSince() neither repeats nor skips
    // a line. The note about dropped lines is not counted in it.
    if (cursor) *cursor = firstIndex_ + lines_.size();
    std::vector<LogLine> lines;
    lines.reserve(lines_.size() + 1);
    if (dropped_ > 0) lines.push_back(droppedLinesNote(dropped_));
    for (const Entry &entry : lines_)
        lines.push_back(lineAt(entry));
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
    // The count runs on through a clear, so cursors held by readers keep their meaning; a reader
    // that was behind gets the cleared lines in `missed`.
    firstIndex_ += lines_.size();
    lines_.clear();
    firstBlock_ += static_cast<std::uint32_t>(blocks_.size());
    blocks_.clear();
    dropped_ = 0;
}

std::size_t LogLineStore::bytesHeld() const {
    const std::lock_guard lock(mutex_);
    // Blocks count at their full size, filled or not; the deques' own overhead is left out.
    std::size_t bytes = lines_.size() * sizeof(Entry) + blocks_.size() * sizeof(Block);
    for (const Block &block : blocks_)
        bytes += block.size;
    return bytes;
}

LogLine droppedLinesNote(std::uint64_t dropped) {
    return {"… ранние строки отброшены: " + std::to_string(dropped), {}};
}

} // namespace tarvel
