// Writing the byte trace.
#include "trace_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sim {

TraceLog::~TraceLog() {
    if (file_) std::fclose(file_);
}

void TraceLog::open(const std::string &path, bool append) {
    if (path.empty()) return;
    // Never through a symlink, and never over an existing file unless asked to add to it: a
    // trace path in a shared folder must not let anyone pick the file the simulator writes.
    const int flags =
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | (append ? O_APPEND : O_EXCL);
    const int fd = ::open(path.c_str(), flags, 0644);
    if (fd >= 0) file_ = ::fdopen(fd, append ? "a" : "w");
    if (!file_) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("cannot create the trace file " + path + ": " +
                                 std::strerror(error));
    }
}

void TraceLog::write(const char *direction, std::uint8_t byte) {
    if (!file_) return;
    std::chrono::duration<double> since = std::chrono::steady_clock::now() - start_;
    std::fprintf(file_, "%.6f %s %02X\n", since.count(), direction, byte);
    std::fflush(file_);
}

} // namespace sim
