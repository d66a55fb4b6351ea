// The exchange log written to a file as it happens: appended, each line flushed as soon as it
// is written, the password always masked. For "--trace FILE" of both front ends.
#pragma once

#include <cstdio>
#include <string>

#include "exchanges/exchange_log.h"

namespace tarvel {

class TraceFile : public LogSink {
public:
    // Opens (or creates) `path` for appending; `error()` says why it did not open.
    explicit TraceFile(const std::string &path);
    // Writes to a stream that stays the caller's (standard error for "--trace -").
    explicit TraceFile(std::FILE *stream) : file_(stream), owned_(false) {}
    ~TraceFile() override;
    TraceFile(const TraceFile &) = delete;
    TraceFile &operator=(const TraceFile &) = delete;

    bool isOpen() const { return file_ != nullptr; }
    const std::string &error() const { return error_; }
    // A line of the front end's own, such as the header naming the tool and the port.
    void writeText(const std::string &text);
    void write(const LogLine &line) override;

private:
    std::FILE *file_ = nullptr;
    bool owned_ = true;
    std::string error_;
};

} // namespace tarvel
