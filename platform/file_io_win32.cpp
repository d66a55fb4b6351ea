// Reading and replacing files with the Win32 API: names are UTF-16 (a Cyrillic file name works),
// nothing but a file on disk is opened, and a save writes a new file beside the old one and puts
// it in place with ReplaceFileW (which keeps the old file's attributes and security), or with
// MoveFileExW where there is no old file.
#include "platform/file_io.h"

#include <windows.h>

#include "platform/win32_text.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <system_error>

namespace tarvel::platform {

namespace {

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    ~Handle() { close(); }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    bool close() {
        if (!valid()) return true;
        const bool ok = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return ok;
    }

private:
    HANDLE handle_;
};

// The new file of a save: removed again unless it was put in place. Declared before the
// file's Handle, so the handle is closed first: a file still open without FILE_SHARE_DELETE
// cannot be deleted. Only a file this save made is ever removed.
class TemporaryFile {
public:
    explicit TemporaryFile(std::wstring path) : path_(std::move(path)) {}
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;
    ~TemporaryFile() {
        if (made_ && !kept_) DeleteFileW(path_.c_str());
    }
    const std::wstring &path() const { return path_; }
    void made() { made_ = true; }
    void keep() { kept_ = true; }

private:
    std::wstring path_;
    bool made_ = false;
    bool kept_ = false;
};

FileError lastError() {
    return FileError::win32(GetLastError());
}

// CON, NUL, COM1, LPT3.txt … name devices in every folder; \\.\… and \\?\pipe… are devices
// too. They are judged by name: opening a port or a pipe may block or act.
bool isDeviceName(const std::filesystem::path &path) {
    const std::wstring text = path.native();
    if (text.rfind(L"\\\\.\\", 0) == 0 || text.rfind(L"//./", 0) == 0) return true;
    std::wstring stem = path.filename().native();
    stem = stem.substr(0, stem.find(L'.'));
    while (!stem.empty() && (stem.back() == L' ' || stem.back() == L':'))
        stem.pop_back();
    std::transform(stem.begin(), stem.end(), stem.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towupper(c)); });
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL" || stem == L"CONIN$" ||
        stem == L"CONOUT$")
        return true;
    return stem.size() == 4 && (stem.rfind(L"COM", 0) == 0 || stem.rfind(L"LPT", 0) == 0) &&
           stem[3] >= L'1' && stem[3] <= L'9';
}

FileKind kindOfType(DWORD type) {
    switch (type) {
    case FILE_TYPE_PIPE:
        return FileKind::Pipe;
    case FILE_TYPE_CHAR:
        return FileKind::Device;
    default:
        return FileKind::Other;
    }
}

// The file a save replaces: a symlink is followed, so it stays a link to the saved file.
std::filesystem::path saveTarget(const std::filesystem::path &path) {
    std::error_code ec;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, ec))) {
        const std::filesystem::path target = std::filesystem::weakly_canonical(path, ec);
        if (!ec) return target;
    }
    return path;
}

FileError writeAll(HANDLE file, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr)) return lastError();
        if (written == 0) return FileError::win32(ERROR_DISK_FULL);
        bytes.remove_prefix(written);
    }
    return {};
}

} // namespace

ReadResult readRegularFile(const std::filesystem::path &path, std::size_t limit, Links links) {
    ReadResult result;
    if (isDeviceName(path)) {
        result.error = FileError::notRegular(FileKind::Device);
        return result;
    }
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        result.error = lastError();
        return result;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        result.error = FileError::notRegular(FileKind::Folder);
        return result;
    }
    if (links == Links::DoNotFollow && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        result.error = FileError::notRegular(FileKind::Other);
        return result;
    }
    // Others may go on reading and writing the file meanwhile, as with any editor.
    Handle file(CreateFileW(path.c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        result.error = lastError();
        return result;
    }
    if (const DWORD type = GetFileType(file.get()); type != FILE_TYPE_DISK) {
        result.error = FileError::notRegular(kindOfType(type));
        return result;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size)) {
        result.error = lastError();
        return result;
    }
    if (static_cast<unsigned long long>(size.QuadPart) > limit) {
        result.error = FileError::of(FileError::Kind::TooBig);
        result.error.size = static_cast<std::uint64_t>(size.QuadPart);
        return result;
    }
    // One byte past the limit catches a file that grew after it was measured.
    std::string bytes;
    char chunk[64 * 1024];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.get(), chunk, sizeof chunk, &got, nullptr)) {
            result.error = lastError();
            return result;
        }
        if (got == 0) break;
        bytes.append(chunk, got);
        if (bytes.size() > limit) {
            result.error = FileError::of(FileError::Kind::TooBig);
            result.error.size = bytes.size();
            return result;
        }
    }
    result.bytes = std::move(bytes);
    return result;
}

// A save always goes through a new file here, so either way is whole or nothing.
FileError replaceFile(const std::filesystem::path &path, std::string_view bytes, ReplaceWay) {
    if (path.empty()) return FileError::win32(ERROR_PATH_NOT_FOUND);
    if (isDeviceName(path)) return FileError::notRegular(FileKind::Device);
    const std::filesystem::path target = saveTarget(path);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return FileError::notRegular(FileKind::Folder);
        // A file the operator made read-only is refused, as writing into it would be.
        if (attributes & FILE_ATTRIBUTE_READONLY) return FileError::win32(ERROR_ACCESS_DENIED);
    } else if (const DWORD error = GetLastError(); error != ERROR_FILE_NOT_FOUND) {
        return FileError::win32(error);
    }
    if (!target.has_filename()) return FileError::win32(ERROR_PATH_NOT_FOUND);

    // The new file lies beside the old one, so putting it in place is a rename on one volume.
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(L".");
    std::wstring name = (folder / (L"." + target.filename().native().substr(0, 200))).native() +
                        L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                        std::to_wstring(GetTickCount64()) + L".tmp";
    TemporaryFile temporary(std::move(name));
    Handle file(CreateFileW(temporary.path().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lastError();
    temporary.made();
    if (FileError error = writeAll(file.get(), bytes)) return error;
    if (!FlushFileBuffers(file.get())) return lastError();
    if (!file.close()) return lastError();

    if (exists && ReplaceFileW(target.c_str(), temporary.path().c_str(), nullptr,
                               REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        temporary.keep();
        return {};
    }
    if (!MoveFileExW(temporary.path().c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return lastError();
    temporary.keep();
    return {};
}

FileError AppendFile::open(const std::filesystem::path &path) {
    close();
    if (path.empty()) return FileError::win32(ERROR_PATH_NOT_FOUND);
    if (isDeviceName(path)) return FileError::notRegular(FileKind::Device);
    // FILE_APPEND_DATA alone: every write lands at the end, as one piece.
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return lastError();
    if (const DWORD type = GetFileType(file); type != FILE_TYPE_DISK) {
        CloseHandle(file);
        return FileError::notRegular(kindOfType(type));
    }
    handle_ = reinterpret_cast<long long>(file);
    return {};
}

FileError AppendFile::append(std::string_view bytes) {
    if (!isOpen()) return FileError::win32(ERROR_INVALID_HANDLE);
    return writeAll(reinterpret_cast<HANDLE>(handle_), bytes);
}

void AppendFile::close() {
    if (!isOpen()) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = kClosed;
}

std::filesystem::path pathFromUtf8(const std::string &utf8) {
    return wideFromUtf8(utf8);
}

// Made by hand, not by path::u8string(), which throws on a name with an unpaired surrogate.
std::string displayName(const std::filesystem::path &path) {
    return utf8FromWide(path.native());
}

} // namespace tarvel::platform
