// The standard streams.
#include "cli/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace tarvel::cli {
namespace {

bool g_messagesOff = false;

} // namespace

std::ostream &messageStream() {
    // A stream without a buffer drops whatever is written to it.
    static std::ostream nowhere(nullptr);
    return g_messagesOff ? nowhere : std::cerr;
}

void keepMessagesOffStandardError(bool off) {
    g_messagesOff = off;
}

std::string finishStandardOutput() {
    errno = 0;
    std::cout.flush(); // through to stdio's buffer, which it may already flush and fail
    const bool flushed = std::fflush(stdout) == 0;
    const int flushError = errno;
    const bool clean = std::cout.good() && !std::ferror(stdout);
    // Closing reports what the last write left behind on a file system that defers its errors.
    errno = 0;
    const bool closed = std::fclose(stdout) == 0;
    const int closeError = errno;
    if (flushed && clean && closed) return {};
    const int error = flushError ? flushError : closeError;
    return std::string("стандартный вывод не записан") +
           (error ? std::string(": ") + std::strerror(error) : std::string());
}

} // namespace tarvel::cli
