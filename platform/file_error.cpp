// The operator's words for a refused file: the same reason wherever a file is read or saved.
#include "platform/file_error.h"

#include "platform/shown_text.h"

#include "platform/win32_text.h"

namespace tarvel::platform {

namespace {

// The system's own words for its error. On Windows std::error_code::message() asks
// FormatMessageA, whose text is in the ANSI code page (Windows-1251 on a Russian system): the
// UTF-16 text is asked for instead and made UTF-8.
std::string systemMessage(const std::error_code &code) {
#ifdef _WIN32
    if (code.category() == std::system_category()) {
        std::string text = systemErrorText(static_cast<unsigned long>(code.value()));
        while (!text.empty() && text.back() == '.')
            text.pop_back();
        if (!text.empty()) return text;
        return "ошибка " + std::to_string(code.value());
    }
#endif
    return code.message();
}

std::string notRegularReason(FileKind kind) {
    switch (kind) {
    case FileKind::Folder:
        return "это папка, а не файл.";
    case FileKind::Pipe:
        return "это канал, а не обычный файл.";
    case FileKind::Device:
        return "это устройство, а не обычный файл.";
    case FileKind::Socket:
        return "это сокет, а не обычный файл.";
    case FileKind::Regular:
    case FileKind::Other:
        break;
    }
    return "это не обычный файл.";
}

} // namespace

std::string fileErrorReason(const FileError &error) {
    switch (error.kind) {
    case FileError::Kind::None:
    case FileError::Kind::TooBig:
        return std::string();
    case FileError::Kind::System:
        return systemMessage(error.code);
    case FileError::Kind::NotRegular:
        return notRegularReason(error.fileKind);
    case FileError::Kind::ForeignSymlink:
        return "ссылка «" + escapeControls(error.path) +
               "» лежит в общей папке и принадлежит другому пользователю; по ней не сохраняем.";
    case FileError::Kind::LostInPlace:
        return systemMessage(error.code) +
               ". Файл перезаписывался на месте, и его прежнее содержимое потеряно.";
    }
    return std::string();
}

} // namespace tarvel::platform
