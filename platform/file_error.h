// Why a file could not be read or saved, as a value: the kind of refusal, with the system's own
// error where there is one, turned into the operator's words in one place.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace tarvel::platform {

// What a name turned out to be when it is no regular file.
enum class FileKind { Regular, Folder, Pipe, Device, Socket, Other };

struct FileError {
    enum class Kind {
        None,
        System,         // the system refused: `code` says why
        NotRegular,     // a folder, pipe, device or socket: `fileKind` says which
        TooBig,         // `size` bytes, more than the caller takes
        ForeignSymlink, // another user's symlink in a shared sticky folder: `path` names it
        LostInPlace,    // writing the file in place failed half-way: the old contents are gone
        ForeignFile,    // another user's file in a shared sticky folder: `path` names it
        LinkedFile,     // a file with other names, not the saver's or in a shared folder
    };
    Kind kind = Kind::None;
    // An errno value in the generic category, or (on Windows) a Win32 error code in the system
    // category: the two number the same reasons differently, so they never share a category.
    std::error_code code;
    FileKind fileKind = FileKind::Regular;
    std::uint64_t size = 0;
    std::string path; // UTF-8

    explicit operator bool() const { return kind != Kind::None; }

    static FileError of(Kind kind) {
        FileError e;
        e.kind = kind;
        return e;
    }
    // The C library's or POSIX's refusal: an errno value.
    static FileError system(int errnoValue) {
        FileError e = of(Kind::System);
        e.code = {errnoValue, std::generic_category()};
        return e;
    }
    // A Win32 call's refusal: GetLastError()'s code.
    static FileError win32(unsigned long error) {
        FileError e = of(Kind::System);
        e.code = {static_cast<int>(error), std::system_category()};
        return e;
    }
    static FileError notRegular(FileKind kind) {
        FileError e = of(Kind::NotRegular);
        e.fileKind = kind;
        return e;
    }
};

// The reason for the operator, in Russian (UTF-8), ready to follow "…: ". Gives nothing for
// TooBig, whose message depends on what the file was meant to be.
std::string fileErrorReason(const FileError &error);

// True when the system said there is no file at the name, nor a folder for it: a store that
// was never written, not a fault.
bool isMissingFile(const FileError &error);

// The system's own words for `code`, UTF-8 (file_error_posix.cpp, file_error_win32.cpp).
std::string systemMessage(const std::error_code &code);

} // namespace tarvel::platform
