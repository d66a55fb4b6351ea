// The exchange log written to a file as it happens, for "--trace FILE" of both front ends:
// appended one line per write, the password always masked, control characters escaped. The
// first write that fails is reported once and ends the trace; the exchange itself goes on.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "exchanges/log/exchange_log.h"
#include "platform/file_io.h"

namespace tarvel {

class TraceFile : public LogSink {
public:
    // Opens (or creates, readable by its owner alone) `path` for appending; `error()` says why
    // it did not open. Only a regular file is taken, and another user's link in a shared sticky
    // folder is not followed.
    explicit TraceFile(const std::filesystem::path &path);
    // Writes to a stream that stays the caller's (standard error for "--trace -").
    explicit TraceFile(std::FILE *stream) : stream_(stream) {}
    TraceFile(const TraceFile &) = delete;
    TraceFile &operator=(const TraceFile &) = delete;

    bool isOpen() const { return file_.isOpen() || stream_ != nullptr; }
    // UTF-8: the file's name and the reason, for the operator.
    const std::string &error() const { return error_; }
    // Called once, on the thread that wrote, with the file's name and the reason (UTF-8), when a
    // write fails; nothing more is written after it.
    void onWriteFailure(std::function<void(const std::string &)> report) {
        onWriteFailure_ = std::move(report);
    }
    bool failed() const { return failed_; }

    // A line of the front end's own, such as the header naming the tool and the process.
    void writeText(const std::string &text);
    void write(const LogLine &line) override;

private:
    std::filesystem::path path_;
    platform::AppendFile file_;
    std::FILE *stream_ = nullptr;
    std::string error_;
    bool failed_ = false;
    std::function<void(const std::string &)> onWriteFailure_;
};

// The first line of a trace: the tool, the time it started and its process id, so the lines of
// two runs appending to one file can be told apart.
std::string traceHeader(const std::string &tool, const std::string &startedAt);

} // namespace tarvel
