// Reading and replacing files with plain POSIX calls: nothing but a regular file is opened, a
// save is atomic where a rename keeps everything the old file had, and in place where it would
// not (shared files, hard links, folders the saver may not write).
#include "platform/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace tarvel::platform {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    int release() { return std::exchange(fd_, -1); }
    // Closes now and reports the error close() returns: a network file system may report a
    // failed write only here.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

private:
    int fd_;
};

// The new file of an atomic save: removed again unless the save got as far as the rename.
class TemporaryFile {
public:
    TemporaryFile() = default;
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile() { discard(); }

    void adopt(std::string path) { path_ = std::move(path); }
    const std::string &path() const { return path_; }
    void keep() { path_.clear(); }
    void discard() {
        if (!path_.empty()) ::unlink(path_.c_str());
        path_.clear();
    }

private:
    std::string path_;
};

constexpr int kMaxSymlinkHops = 40;

FileKind kindOf(const struct stat &info) {
    if (S_ISREG(info.st_mode)) return FileKind::Regular;
    if (S_ISDIR(info.st_mode)) return FileKind::Folder;
    if (S_ISFIFO(info.st_mode)) return FileKind::Pipe;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode)) return FileKind::Device;
    if (S_ISSOCK(info.st_mode)) return FileKind::Socket;
    return FileKind::Other;
}

FileError unlessRegular(const struct stat &info) {
    const FileKind kind = kindOf(info);
    return kind == FileKind::Regular ? FileError{} : FileError::notRegular(kind);
}

FileError lastSystemError() {
    return FileError::system(errno);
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

std::string inDirectory(const std::string &directory, const std::string &name) {
    return (directory == "/" ? "" : directory) + "/" + name;
}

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

// The kernel's own rule for symlinks in shared folders (fs.protected_symlinks), applied here
// because the save follows links itself: in a world-writable sticky folder such as /tmp, a link
// is followed only when it belongs to the saver or to the folder's owner. Anyone may plant a
// link there, and following it would let them pick the file the saver replaces.
FileError mayFollow(const std::string &link, const struct stat &linkInfo) {
    struct stat folder {};
    if (::stat(directoryOf(link).c_str(), &folder) != 0) return lastSystemError();
    const bool shared = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
    if (!shared || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid) return {};
    FileError refused = FileError::of(FileError::Kind::ForeignSymlink);
    refused.path = link;
    return refused;
}

bool sharedStickyFolder(const struct stat &folder) {
    return (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
}

// The folder of a file, held open so that the file is opened in the very folder checked.
struct Folder {
    FileDescriptor fd;
    struct stat info {};
};

FileError openFolderOf(const std::string &path, Folder &folder) {
    folder.fd.reset(::open(directoryOf(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.fd.valid() || ::fstat(folder.fd.get(), &folder.info) != 0) return lastSystemError();
    return {};
}

// The kernel's rule for regular files in shared folders (fs.protected_regular=2), applied here
// because the kernel applies it only to opens that may create, and not at all where it is
// turned off: in a world-writable sticky folder such as /tmp, an existing file is written only
// when it belongs to the saver or to the folder's owner. Anyone may put a file there before the
// saver comes; writing into it would hand the saved log, with the password when shown, to the
// file's owner, or append the trace below their forged lines. A file with other names (hard
// links) is not written when it is another user's, nor in a shared folder at all: its other
// names lie where the saver cannot see, and anyone may have made the one in the shared folder.
FileError mayWriteInto(const std::string &path, const struct stat &file,
                       const struct stat &folder) {
    const bool ours = file.st_uid == ::geteuid();
    const bool shared = sharedStickyFolder(folder);
    FileError refused;
    if (shared && !ours && file.st_uid != folder.st_uid)
        refused = FileError::of(FileError::Kind::ForeignFile);
    else if (file.st_nlink > 1 && (shared || !ours))
        refused = FileError::of(FileError::Kind::LinkedFile);
    else
        return {};
    refused.path = path;
    return refused;
}

// The file a save writes: the path itself, or the file a symlink (or a chain of them) points
// to, so that the link stays a link. `exists` is false when there is no such file yet.
struct SaveTarget {
    std::string path;
    bool exists = false;
    struct stat info {};
};

FileError resolveSaveTarget(const std::string &path, SaveTarget &target) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxSymlinkHops; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0) {
            if (errno != ENOENT) return lastSystemError();
            target = {current, false, {}};
            return {};
        }
        if (!S_ISLNK(info.st_mode)) {
            target = {current, true, info};
            return {};
        }
        if (FileError refused = mayFollow(current, info)) return refused;
        std::string link;
        if (const int error = readLink(current, link)) return FileError::system(error);
        if (link.empty()) return FileError::system(ENOENT);
        if (link.front() != '/') link = inDirectory(directoryOf(current), link);
        current = std::move(link);
    }
    return FileError::system(ELOOP);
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

// Creates the new file of an atomic save beside the target, hidden and named after it. `mode`
// is handed to open(), so the umask and the folder's default ACL apply as to any new file.
int createTemporary(const std::string &target, mode_t mode, FileDescriptor &fd,
                    TemporaryFile &temporary) {
    constexpr std::size_t kLongestBase = 200; // short enough for any file system
    // Built by appending: GCC 12 warns falsely about "." + a string at -O2 (its bug 105329).
    std::string hidden(1, '.');
    hidden.append(baseNameOf(target), 0, kLongestBase).push_back('.');
    const std::string prefix = inDirectory(directoryOf(target), hidden);
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device entropy;
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (int i = 0; i < 6; ++i)
            name += kLetters[pick(entropy)];
        const int opened = ::open(
            name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, mode);
        if (opened >= 0) {
            fd.reset(opened);
            temporary.adopt(std::move(name));
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

// The replacement file gets the old one's owner and group; false when the system will not let
// the saver give them, and then a rename would hand the file over to the saver.
bool takesOwnerAndGroup(int fd, const struct stat &old) {
    return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

// The names of a file's extended attributes; empty when the file system keeps none.
int attributeNames(int fd, std::vector<std::string> &names) {
    names.clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) return errno == ENOTSUP ? 0 : errno;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::flistxattr(fd, list.data(), list.size());
        if (got >= 0) {
            list.resize(static_cast<std::size_t>(got));
            break;
        }
        if (errno != ERANGE) return errno; // ERANGE: the list grew since it was measured
    }
    for (std::size_t at = 0; at < list.size();) {
        const std::size_t length = ::strnlen(list.data() + at, list.size() - at);
        if (length > 0) names.emplace_back(list.data() + at, length);
        at += length + 1;
    }
    return 0;
}

int attributeValue(int fd, const std::string &name, std::vector<char> &value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name.c_str(), nullptr, 0);
        if (size < 0) return errno;
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name.c_str(), value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE) return errno;
    }
}

// File capabilities are a grant tied to the program the file held; the kernel drops them when
// the file is written, so a new file never takes them over.
bool carriedOver(const std::string &name) {
    return name != "security.capability";
}

// Gives the new file of an atomic save the old file's extended attributes: its access ACL
// (system.posix_acl_access), the user's own attributes and any other the saver may set; an
// attribute the new file got by itself (a default ACL inherited from the folder) but the old
// one lacked is taken away again. False when any of that fails: the new file would then grant
// more, or keep less, than the old one, and the caller writes the old file in place instead.
bool takesAttributes(int from, int to) {
    std::vector<std::string> oldNames, newNames;
    if (attributeNames(from, oldNames) != 0 || attributeNames(to, newNames) != 0) return false;
    std::vector<char> value;
    for (const std::string &name : oldNames) {
        if (!carriedOver(name)) continue;
        if (attributeValue(from, name, value) != 0) return false;
        if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return false;
    }
    for (const std::string &name : newNames) {
        if (std::find(oldNames.begin(), oldNames.end(), name) != oldNames.end()) continue;
        if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    return true;
}

FileError writeNewFile(int fd, std::string_view bytes) {
    if (const int error = writeAll(fd, bytes)) return FileError::system(error);
    if (::fsync(fd) != 0) return lastSystemError();
    return {};
}

FileError renameIntoPlace(FileDescriptor &fd, TemporaryFile &temporary, const std::string &target,
                          std::string_view bytes) {
    if (FileError error = writeNewFile(fd.get(), bytes)) return error;
    if (const int error = fd.close()) return FileError::system(error);
    if (::rename(temporary.path().c_str(), target.c_str()) != 0) return lastSystemError();
    temporary.keep();
    // Make the rename itself durable; the save has succeeded either way.
    FileDescriptor directory(
        ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) ::fsync(directory.get());
    return {};
}

// Reserve, write over, cut to length and fsync on the open file itself: the file keeps its
// inode, links, owner, group, permissions and extended attributes. The room for the new
// contents is taken before anything is written, so a full disk, a quota or a file-size limit
// fails the save while the old contents are still whole.
FileError writeInPlace(FileDescriptor &fd, const struct stat &old, std::string_view bytes) {
    const off_t size = static_cast<off_t>(bytes.size());
    if (size > 0) {
        const int error = ::posix_fallocate(fd.get(), 0, size);
        // A file system that keeps no reservations is written as before.
        if (error != 0 && error != EOPNOTSUPP && error != EINVAL && error != ENOSYS) {
            // A reservation cut short may have lengthened the file.
            [[maybe_unused]] const int ignored = ::ftruncate(fd.get(), old.st_size);
            return FileError::system(error);
        }
    }
    FileError lost = FileError::of(FileError::Kind::LostInPlace);
    int error = writeAll(fd.get(), bytes);
    if (!error && ::ftruncate(fd.get(), size) != 0) error = errno;
    if (!error && ::fsync(fd.get()) != 0) error = errno;
    if (!error) error = fd.close();
    if (!error) return {};
    lost.code = {error, std::generic_category()};
    return lost;
}

FileError saveNewFile(const std::string &target, std::string_view bytes, mode_t mode = 0666) {
    if (baseNameOf(target).empty()) return FileError::system(EISDIR);
    FileDescriptor fd;
    TemporaryFile temporary;
    if (const int error = createTemporary(target, mode, fd, temporary))
        return FileError::system(error);
    return renameIntoPlace(fd, temporary, target, bytes);
}

FileError saveExistingFile(const SaveTarget &target, std::string_view bytes, ReplaceWay way) {
    // Opening the file for writing is the permission check for either way of saving: a file the
    // operator may not write is refused, as writing into it would be. No truncation yet, and no
    // link followed: the name was resolved above, and a link put there since is refused.
    Folder folder;
    if (FileError error = openFolderOf(target.path, folder)) return error;
    const std::string base = baseNameOf(target.path);
    FileDescriptor existing(::openat(folder.fd.get(), base.c_str(),
                                     O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!existing.valid()) {
        const int error = errno;
        // A whole-or-nothing save never writes into the old file, so it need not be able to:
        // a metrics file another user left (root by hand, an earlier run under another user) is
        // replaced by a rename in a folder the saver may write in, under the same rules for
        // shared folders and other names; the kernel's own sticky-folder rule still applies.
        if (way != ReplaceWay::WholeOrNothing || (error != EACCES && error != EPERM))
            return FileError::system(error);
        struct stat old {};
        if (::fstatat(folder.fd.get(), base.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0)
            return lastSystemError();
        if (FileError refused = unlessRegular(old)) return refused;
        if (FileError refused = mayWriteInto(target.path, old, folder.info)) return refused;
        return saveNewFile(target.path, bytes);
    }
    struct stat old {};
    if (::fstat(existing.get(), &old) != 0) return lastSystemError();
    if (FileError error = unlessRegular(old)) return error;
    if (FileError error = mayWriteInto(target.path, old, folder.info)) return error;
    // A secret goes only into a new file of the saver's alone; other names of the old file
    // (hard links) keep the old contents, which were never the secret.
    if (way == ReplaceWay::OwnerOnly) return saveNewFile(target.path, bytes, 0600);

    // A rename would leave the other names of a hard-linked file with the old contents.
    if (old.st_nlink == 1) {
        FileDescriptor fd;
        TemporaryFile temporary;
        const int error = createTemporary(target.path, 0600, fd, temporary);
        // The ACL before the permission bits: with an ACL, the group bits the mode carries are
        // the ACL's mask, and set on a file without one they would open it to its whole group.
        // The permission bits after the owner: a change of owner clears the set-user-ID and
        // set-group-ID bits. Until then the new file is the saver's alone (created 0600).
        if (error == 0 && takesOwnerAndGroup(fd.get(), old) &&
            takesAttributes(existing.get(), fd.get())) {
            if (::fchmod(fd.get(), old.st_mode & 07777) != 0) return lastSystemError();
            return renameIntoPlace(fd, temporary, target.path, bytes);
        }
        // A folder the operator may write files in but not create them, a file whose owner or
        // group the operator cannot give, or attributes the new file cannot take: written in
        // place below, where the file keeps all it had.
        if (error != 0 && error != EACCES && error != EPERM) return FileError::system(error);
    }
    if (way == ReplaceWay::WholeOrNothing) return saveNewFile(target.path, bytes);
    return writeInPlace(existing, old, bytes);
}

} // namespace

ReadResult readRegularFile(const std::filesystem::path &path, std::size_t limit, Links links) {
    const std::string &name = path.native();
    const bool follow = links == Links::Follow;
    // Judged before it is opened: opening a pipe or a device may block or have effects.
    struct stat info {};
    if ((follow ? ::stat(name.c_str(), &info) : ::lstat(name.c_str(), &info)) != 0)
        return {lastSystemError(), {}};
    if (FileError error = unlessRegular(info)) return {error, {}};
    FileError tooBig = FileError::of(FileError::Kind::TooBig);
    if (static_cast<std::uint64_t>(info.st_size) > limit) {
        tooBig.size = static_cast<std::uint64_t>(info.st_size);
        return {tooBig, {}};
    }

    // O_NONBLOCK in case the name was swapped for a pipe since: the open then returns at once.
    FileDescriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC |
                                               (follow ? 0 : O_NOFOLLOW)));
    if (!fd.valid()) return {lastSystemError(), {}};
    if (::fstat(fd.get(), &info) != 0) return {lastSystemError(), {}};
    if (FileError error = unlessRegular(info)) return {error, {}};

    // Read one byte past the limit to catch a file that grew after it was measured.
    std::string bytes;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(fd.get(), chunk.data(), chunk.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return {lastSystemError(), {}};
        }
        if (got == 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        if (bytes.size() > limit) {
            tooBig.size = bytes.size();
            return {tooBig, {}};
        }
    }
    return {{}, std::move(bytes)};
}

FileError replaceFile(const std::filesystem::path &path, std::string_view bytes, ReplaceWay way) {
    const std::string &name = path.native();
    if (name.empty()) return FileError::system(ENOENT);
    SaveTarget target;
    if (FileError error = resolveSaveTarget(name, target)) return error;
    if (!target.exists)
        return saveNewFile(target.path, bytes, way == ReplaceWay::OwnerOnly ? 0600 : 0666);
    if (FileError error = unlessRegular(target.info)) return error;
    return saveExistingFile(target, bytes, way);
}

FileError AppendFile::open(const std::filesystem::path &path) {
    close();
    const std::string &name = path.native();
    if (name.empty()) return FileError::system(ENOENT);
    SaveTarget target;
    if (FileError error = resolveSaveTarget(name, target)) return error;
    if (target.exists) {
        if (FileError error = unlessRegular(target.info)) return error;
    }
    // O_NOFOLLOW: the links were followed above, and one put in place since is refused.
    // O_NONBLOCK: a pipe put in place since makes the open return at once, refused below.
    Folder folder;
    if (FileError error = openFolderOf(target.path, folder)) return error;
    if (baseNameOf(target.path).empty()) return FileError::system(EISDIR);
    const int fd = ::openat(
        folder.fd.get(), baseNameOf(target.path).c_str(),
        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) return lastSystemError();
    FileDescriptor opened(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0) return lastSystemError();
    if (FileError error = unlessRegular(info)) return error;
    // Checked on the file opened: one the trace made itself is the saver's. Nothing was written.
    if (FileError error = mayWriteInto(target.path, info, folder.info)) return error;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    handle_ = opened.release();
    return {};
}

FileError AppendFile::append(std::string_view bytes) {
    if (!isOpen()) return FileError::system(EBADF);
    const int fd = static_cast<int>(handle_);
    ssize_t written;
    do {
        written = ::write(fd, bytes.data(), bytes.size());
    } while (written < 0 && errno == EINTR);
    if (written == static_cast<ssize_t>(bytes.size())) return {};
    if (written < 0) return lastSystemError();
    // A part was written: the rest says why the whole did not fit.
    const std::size_t part = static_cast<std::size_t>(written);
    const int error = writeAll(fd, bytes.substr(part));
    if (error == 0) return {};
    // The torn line goes again, unless another writer's lines follow it by now.
    struct stat info {};
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    if (end >= static_cast<off_t>(part) && ::fstat(fd, &info) == 0 && info.st_size == end) {
        [[maybe_unused]] const int ignored = ::ftruncate(fd, end - static_cast<off_t>(part));
    }
    return FileError::system(error);
}

void AppendFile::close() {
    if (!isOpen()) return;
    ::close(static_cast<int>(handle_));
    handle_ = kClosed;
}

std::filesystem::path pathFromUtf8(const std::string &utf8) {
    return utf8;
}

std::string displayName(const std::filesystem::path &path) {
    return path.native();
}

} // namespace tarvel::platform
