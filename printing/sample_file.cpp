// Opening and saving the sample receipt file with plain POSIX calls: the read never blocks or
// touches anything, the save replaces the file in one rename so a failure leaves the old one.
#include "printing/sample_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <utility>
#include <vector>

namespace tarvel {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Closes now and reports the error close() returns: a network file system may report a
    // failed write only here.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_;
};

// The temporary file of a save: removed again unless the save got as far as the rename.
class TemporaryFile {
public:
    explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile() {
        if (!kept_) ::unlink(path_.c_str());
    }
    const std::string &path() const { return path_; }
    void keep() { kept_ = true; }

private:
    std::string path_;
    bool kept_ = false;
};

constexpr int kMaxSymlinkHops = 40;

std::string systemReason(int error) {
    return std::system_category().message(error);
}

std::string named(const std::string &path) {
    return "«" + path + "»";
}

SampleFileResult failure(std::string message) {
    return {false, std::string(), std::move(message)};
}

SampleFileResult cannotOpen(const std::string &path, const std::string &reason) {
    return failure("Не удалось открыть файл " + named(path) + ": " + reason);
}

SampleFileResult cannotSave(const std::string &path, const std::string &reason) {
    return failure("Не удалось сохранить файл " + named(path) + ": " + reason);
}

SampleFileResult tooBig(const std::string &path, long long size) {
    return failure(
        "Файл " + named(path) + " слишком большой для образца чека: " + std::to_string(size) +
        " байт, а допускается не больше 1 МиБ (" + std::to_string(kSampleFileLimit) + " байт).");
}

// Empty for a regular file; otherwise why it is no sample file.
std::string notRegularReason(const struct stat &info) {
    if (S_ISREG(info.st_mode)) return std::string();
    if (S_ISDIR(info.st_mode)) return "это папка, а не файл.";
    if (S_ISFIFO(info.st_mode)) return "это канал, а не обычный файл.";
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return "это устройство, а не обычный файл.";
    if (S_ISSOCK(info.st_mode)) return "это сокет, а не обычный файл.";
    return "это не обычный файл.";
}

std::string directoryOf(const std::string &path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string &path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a save writes: the path itself, or the file a symlink (or a chain of them) points
// to, so that the link stays a link. `exists` is false when there is no such file yet.
struct SaveTarget {
    std::string path;
    bool exists = false;
    struct stat info {};
};

int readLink(const std::string &path, std::string &target) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            target.assign(buffer.data(), static_cast<std::size_t>(length));
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

int resolveSaveTarget(const std::string &path, SaveTarget &target) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxSymlinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) return errno;
            target = {current, false, {}};
            return 0;
        }
        if (!S_ISLNK(info.st_mode)) {
            target = {current, true, info};
            return 0;
        }
        std::string link;
        if (const int error = readLink(current, link)) return error;
        if (link.empty()) return ENOENT;
        if (link.front() != '/') {
            const std::string directory = directoryOf(current);
            link = (directory == "/" ? "" : directory) + "/" + link;
        }
        current = std::move(link);
    }
    return ELOOP;
}

// The process's umask without changing it: /proc tells it, and only where /proc is missing is
// it read by setting it, briefly, the one way POSIX offers.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "Umask:") {
            std::string value;
            status >> value;
            char *end = nullptr;
            const unsigned long mask = std::strtoul(value.c_str(), &end, 8);
            if (status && end != value.c_str() && *end == '\0') return static_cast<mode_t>(mask);
            break;
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return ENOSPC;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string withCrLf(std::string_view text) {
    const std::string lines = normalizeLineBreaks(text);
    std::string bytes;
    bytes.reserve(lines.size() + lines.size() / 16);
    for (const char c : lines) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    return bytes;
}

// Names the temporary file after the target, hidden, and short enough for any file system.
std::string temporaryTemplate(const std::string &target) {
    constexpr std::size_t kLongestBase = 200;
    const std::string directory = directoryOf(target);
    const std::string base = baseNameOf(target).substr(0, kLongestBase);
    return (directory == "/" ? "" : directory) + "/." + base + ".XXXXXX";
}

} // namespace

std::string normalizeLineBreaks(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            text += bytes[i];
        }
    }
    return text;
}

SampleFileResult readSampleFile(const std::string &path) {
    // Judged before it is opened: opening a pipe or a device may block or have effects.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return cannotOpen(path, systemReason(errno));
    if (const std::string why = notRegularReason(info); !why.empty()) return cannotOpen(path, why);
    if (static_cast<unsigned long long>(info.st_size) > kSampleFileLimit)
        return tooBig(path, info.st_size);

    // O_NONBLOCK in case the name was swapped for a pipe since: the open then returns at once.
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid()) return cannotOpen(path, systemReason(errno));
    if (::fstat(fd.get(), &info) != 0) return cannotOpen(path, systemReason(errno));
    if (const std::string why = notRegularReason(info); !why.empty()) return cannotOpen(path, why);

    // Read one byte past the limit to catch a file that grew after it was measured.
    std::string bytes;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return failure("Не удалось прочитать файл " + named(path) + ": " + systemReason(errno));
        }
        if (got == 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        if (bytes.size() > kSampleFileLimit)
            return tooBig(path, static_cast<long long>(bytes.size()));
    }
    return {true, normalizeLineBreaks(bytes), std::string()};
}

SampleFileResult writeSampleFile(const std::string &path, std::string_view text) {
    if (path.empty()) return cannotSave(path, systemReason(ENOENT));
    SaveTarget target;
    if (const int error = resolveSaveTarget(path, target))
        return cannotSave(path, systemReason(error));
    if (target.exists) {
        if (const std::string why = notRegularReason(target.info); !why.empty())
            return cannotSave(path, why);
        // The save replaces the file by a rename that only needs the folder: a file the
        // operator made read-only is refused, as writing into it would be.
        if (::access(target.path.c_str(), W_OK) != 0) return cannotSave(path, systemReason(errno));
    } else if (baseNameOf(target.path).empty()) {
        return cannotSave(path, systemReason(EISDIR));
    }

    std::string name = temporaryTemplate(target.path);
    FileDescriptor fd(::mkstemp(name.data()));
    if (!fd.valid()) return cannotSave(path, systemReason(errno));
    TemporaryFile temporary(name);
    ::fcntl(fd.get(), F_SETFD, FD_CLOEXEC);

    // The replacement keeps the old file's permission bits, and its owner and group where the
    // system lets us give them; a new file gets what any new file of this process would.
    mode_t mode = 0666 & ~currentUmask();
    if (target.exists) {
        if (::fchown(fd.get(), target.info.st_uid, target.info.st_gid) != 0) {
            // Not ours to give away: the file becomes the saver's, as with any new file.
        }
        mode = target.info.st_mode & 07777;
    }
    if (::fchmod(fd.get(), mode) != 0) return cannotSave(path, systemReason(errno));

    if (const int error = writeAll(fd.get(), withCrLf(text)))
        return cannotSave(path, systemReason(error));
    if (::fsync(fd.get()) != 0) return cannotSave(path, systemReason(errno));
    if (const int error = fd.close()) return cannotSave(path, systemReason(error));
    if (::rename(temporary.path().c_str(), target.path.c_str()) != 0)
        return cannotSave(path, systemReason(errno));
    temporary.keep();

    // Make the rename itself durable; the save has succeeded either way.
    FileDescriptor directory(
        ::open(directoryOf(target.path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) ::fsync(directory.get());
    return {true, std::string(), std::string()};
}

} // namespace tarvel
