// Temporary file, write, flush to disk, rename: the sequence node_exporter's textfile collector
// asks of whoever writes into its folder. On POSIX the temporary file is made with mkostemp and
// given the permissions of any new file of the process.
#include "cli/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tarvel::cli {

namespace {

std::string systemText(int error) {
    return std::strerror(error);
}

} // namespace

std::string writeFileAtomically(const std::string &path, const std::string &text) {
    if (path.empty() || path.back() == '/') return "нужно имя файла";
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return "временный файл рядом с " + path + " не создаётся: " + systemText(errno);
    const mode_t mask = umask(0);
    umask(mask);
    int error = 0;
    if (fchmod(fd, 0666 & ~mask) != 0) error = errno;
    for (std::size_t done = 0; error == 0 && done < text.size();) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            error = errno;
        else
            done += static_cast<std::size_t>(n);
    }
    if (error == 0 && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return path + " не записан: " + systemText(error);
    }
    return {};
}

} // namespace tarvel::cli
