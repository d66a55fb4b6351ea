// Reading a small regular file and replacing a file's contents safely: the file-system calls of
// the core, one implementation per platform: file_io_posix.cpp with POSIX calls, and
// file_io_win32.cpp with the Win32 API on UTF-16 names (a save put in place with ReplaceFileW, or
// MoveFileExW where there is no old file).
#pragma once

#include "platform/file_error.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace tarvel::platform {

struct ReadResult {
    FileError error;
    std::string bytes;
};

// Reads the whole file at `path` when it is a regular file of at most `limit` bytes. A folder,
// pipe or device is refused before it is opened (opening one may block or act), and nothing is
// ever changed. A missing file is a System error (no such file). With Links::DoNotFollow a
// symlink at `path` is no regular file and is never opened (on Windows: a reparse point).
enum class Links { Follow, DoNotFollow };
ReadResult readRegularFile(const std::filesystem::path &path, std::size_t limit,
                           Links links = Links::Follow);

// Makes `bytes` the contents of the file at `path`, creating it when missing. A symlink is
// written through and stays a link; a symlink in a world-writable sticky folder is followed only
// when it belongs to the saver or to the folder's owner. Anything but a regular file is refused.
//
// An existing file is replaced atomically (a new file renamed over it) when the new one can be
// given its owner, group and permissions; a failure then leaves the old file whole. Where that
// is not sound (the folder takes no new file, the file has other links, or its owner or group
// cannot be given) the file is written in place; a failure there after the old contents were
// dropped is reported as LostInPlace. A new file gets the permissions of any new file of the
// process. On Windows a save always goes through a new file, which ReplaceFileW puts in place
// keeping the old file's attributes and security; a read-only file is refused.
//
// The new file is written under a hidden name beside the target, ".NAME." and six letters (on
// Windows ".NAME.<process>.<tick>.tmp"), which never ends in the target's extension: a
// collector that reads "*.prom" in that folder never picks it up.
enum class ReplaceWay {
    KeepTheFile, // as above: the old file's owner, permissions and links count most
    // A reader (a metrics collector) must see the old contents or the new, never a part: where
    // the old file's owner or links cannot be kept, a new file with the permissions of any new
    // file of the process is renamed over it instead of writing in place; so is one the saver
    // may not write into (another user's) in a folder the saver may write in.
    WholeOrNothing,
    // A secret is in it: the file ends readable and writable by the saver alone (0600), always
    // through a new file renamed over the old one, whose owner, permissions and ACL are not
    // carried over (other names of the old file, hard links, keep its old contents). On Windows
    // as KeepTheFile: the file keeps the security of the old file or of its folder (a user's
    // own folders are that user's alone).
    OwnerOnly,
};
// Whether OwnerOnly makes the file its owner's alone on this platform (POSIX: 0600).
#ifdef _WIN32
inline constexpr bool kOwnerOnlyFiles = false;
#else
inline constexpr bool kOwnerOnlyFiles = true;
#endif
FileError replaceFile(const std::filesystem::path &path, std::string_view bytes,
                      ReplaceWay way = ReplaceWay::KeepTheFile);

// A file that lines are appended to while the program runs: the trace of "--trace FILE".
class AppendFile {
public:
    AppendFile() = default;
    ~AppendFile() { close(); }
    AppendFile(const AppendFile &) = delete;
    AppendFile &operator=(const AppendFile &) = delete;

    // Opens `path` for appending, creating it readable and writable by its owner alone (on
    // Windows with the folder's inherited security). Links are followed under the same rule as
    // replaceFile's; anything but a regular file is refused without waiting (a pipe with no
    // reader would hold the open for ever).
    FileError open(const std::filesystem::path &path);
    bool isOpen() const { return handle_ != kClosed; }
    // Appends `bytes` with one write, so the lines of two programs appending to one file at once
    // never tear. A write that could not be completed is an error; the part it wrote is taken
    // back again where no other writer has appended since.
    FileError append(std::string_view bytes);
    void close();

private:
    static constexpr long long kClosed = -1;
    long long handle_ = kClosed; // a file descriptor, or a Windows HANDLE
};

// The path a UTF-8 name (from the command line) stands for; on Windows every letter of it, not
// each byte read in the ANSI code page.
std::filesystem::path pathFromUtf8(const std::string &utf8);

// The name as the operator reads it, UTF-8.
std::string displayName(const std::filesystem::path &path);

} // namespace tarvel::platform
