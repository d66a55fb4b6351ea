// The trace file.
#include "exchanges/log/trace_file.h"

#include "platform/file_io.h"
#include "platform/shown_text.h"

#include <cerrno>

#include "platform/local_time.h"

namespace tarvel {

namespace {

std::string named(const std::filesystem::path &path) {
    return platform::escapeControls(platform::displayName(path));
}

} // namespace

// On failure `error_` is filled and the object still exists, so the caller has to ask isOpen();
// writeText on an unopened trace returns without a sound.
TraceFile::TraceFile(const std::filesystem::path &path) : path_(path) {
    if (const platform::FileError error = file_.open(path))
        error_ = named(path) + ": " + platform::escapeControls(platform::fileErrorReason(error));
}

void TraceFile::writeText(const std::string &text) {
    if (!isOpen()) return;
    // The newline is added after the escaping, otherwise it would be escaped too and the lines
    // would run together.
    const std::string line = platform::escapeControls(text) + '\n';
    platform::FileError error;
    if (stream_) {
        // Cleared first, so that a stale value from some earlier call is not given as the reason;
        // EIO stands in when the stream fails without setting errno.
        errno = 0;
        if (std::fwrite(line.data(), 1, line.size(), stream_) != line.size() ||
            std::fflush(stream_) != 0)
            error = platform::FileError::system(errno ? errno : EIO);
    } else {
        error = file_.append(line);
    }
    if (!error) return;
    // The first failure is the one worth telling: later ones would only repeat it.
    file_.close();
    // The caller's stream is let go, not closed. This comes before the report, so a callback that
    // writes to the trace again finds isOpen() false and returns.
    stream_ = nullptr;
    failed_ = true;
    if (onWriteFailure_)
        onWriteFailure_(named(path_) + ": " +
                        platform::escapeControls(platform::fileErrorReason(error)));
}

void TraceFile::write(const LogLine &line) {
    writeText(line.text);
}

std::string traceHeader(const std::string &tool, const std::string &startedAt) {
    const long long pid = platform::processId();
    return tool + " — журнал обмена, начат " + startedAt + ", процесс " + std::to_string(pid);
}

} // namespace tarvel
