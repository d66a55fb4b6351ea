// Temporary file, write, flush to disk, rename: the sequence node_exporter's textfile collector
// asks of whoever writes into its folder.
#include "cli/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <filesystem>
#include <fstream>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarvel::cli {

#ifdef _WIN32
// Windows has no mkstemp; std::filesystem::rename replaces the target (MoveFileEx).
std::string writeFileAtomically(const std::string &path, const std::string &text) {
    if (path.empty() || path.back() == '/' || path.back() == '\\') return "нужно имя файла";
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        // Tested only after close(), because close() flushes the buffer and a full disk may show
        // up no earlier.
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return path + " не записан";
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (!error) return {};
    std::filesystem::remove(temporary, error);
    return path + " не записан";
}
#else
namespace {

std::string systemText(int error) {
    return std::strerror(error);
}

} // namespace

std::string writeFileAtomically(const std::string &path, const std::string &text) {
    if (path.empty() || path.back() == '/') return "нужно имя файла";
    // mkostemp overwrites the six X's in place, so this string then holds the real name that
    // rename and unlink need.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return "временный файл рядом с " + path + " не создаётся: " + systemText(errno);
    // The umask can be read only by setting another one, so it is put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    int error = 0;
    // mkostemp creates the file with mode 0600, which other users could not read; with a umask of
    // 022 this makes it 0644.
    if (fchmod(fd, 0666 & ~mask) != 0) error = errno;
    for (std::size_t done = 0; error == 0 && done < text.size();) {
        // write may take fewer bytes than offered, so each turn continues from `done`.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            error = errno;
        else
            done += static_cast<std::size_t>(n);
    }
    // Flushed before the rename, so that after a crash the target's name does not lead to data
    // that never reached the disk.
    if (error == 0 && fsync(fd) != 0) error = errno;
    // Closed even after an earlier failure, whose error code is kept over this one.
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return path + " не записан: " + systemText(error);
    }
    return {};
}
#endif

} // namespace tarvel::cli
