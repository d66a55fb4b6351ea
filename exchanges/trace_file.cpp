// The trace file.
#include "exchanges/trace_file.h"

#include "platform/file_io.h"

#include <cerrno>
#include <cstring>

namespace tarvel {

TraceFile::TraceFile(const std::string &path) {
    // "e": the descriptor is not handed on to programs the tool might start.
#ifdef _WIN32
    // The name is UTF-8: opened by its UTF-16 form, as every letter of it does not fit the
    // ANSI code page that fopen would read it in.
    file_ = _wfopen(platform::pathFromUtf8(path).c_str(), L"ab");
#else
    file_ = std::fopen(path.c_str(), "abe");
#endif
    if (!file_) error_ = path + ": " + std::strerror(errno);
}

TraceFile::~TraceFile() {
    if (file_ && owned_) std::fclose(file_);
}

void TraceFile::writeText(const std::string &text) {
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fputc('\n', file_);
    std::fflush(file_);
}

void TraceFile::write(const LogLine &line) {
    writeText(line.text);
}

} // namespace tarvel
