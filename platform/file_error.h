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
    };
    Kind kind = Kind::None;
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
    static FileError system(int error) {
        FileError e = of(Kind::System);
        e.code = {error, std::system_category()};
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

} // namespace tarvel::platform
