// The standard streams.
#include "cli/standard_streams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tarvel::cli {

void reopenClosedStandardStreams() {
#ifndef _WIN32
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is `fd` itself, as the lower ones are open by now.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
#endif
}

bool standardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return isatty(STDERR_FILENO) == 1;
#endif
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
