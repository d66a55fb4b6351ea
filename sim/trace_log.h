// The byte trace: one line per byte that crossed the line, with its direction and the time since
// the simulator started, flushed at once so a test can read it while the simulator runs.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace sim {

class TraceLog {
public:
    TraceLog() = default;
    ~TraceLog();
    TraceLog(const TraceLog &) = delete;
    TraceLog &operator=(const TraceLog &) = delete;

    // An empty path keeps the trace off. Refuses a symlink, and an existing file unless
    // `append`; throws when the file cannot be opened.
    void open(const std::string &path, bool append);
    void received(std::uint8_t byte) { write("RX", byte); }
    void sent(std::uint8_t byte) { write("TX", byte); }

private:
    void write(const char *direction, std::uint8_t byte);

    std::FILE *file_ = nullptr;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace sim
