// Writing the byte trace.
#include "trace_log.h"

#include <stdexcept>

namespace sim {

TraceLog::~TraceLog() {
    if (file_) std::fclose(file_);
}

void TraceLog::open(const std::string &path) {
    if (path.empty()) return;
    file_ = std::fopen(path.c_str(), "we");
    if (!file_) throw std::runtime_error("cannot create the trace file " + path);
}

void TraceLog::write(const char *direction, std::uint8_t byte) {
    if (!file_) return;
    std::chrono::duration<double> since = std::chrono::steady_clock::now() - start_;
    std::fprintf(file_, "%.6f %s %02X\n", since.count(), direction, byte);
    std::fflush(file_);
}

} // namespace sim
