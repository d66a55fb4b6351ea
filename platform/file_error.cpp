// The operator's words for a refused file: the same reason wherever a file is read or saved.
#include "platform/file_error.h"

#include "platform/error_number_text.h"
#include "platform/shown_text.h"

namespace tarvel::platform {

namespace {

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

// An errno value in the tool's own words, so the reason does not change with the machine's
// language; a Win32 code keeps the system's (already localised) text.
std::string systemReason(const std::error_code &code) {
    if (code.category() == std::generic_category()) return errorNumberText(code.value());
    return systemMessage(code);
}

} // namespace

std::string fileErrorReason(const FileError &error) {
    switch (error.kind) {
    case FileError::Kind::None:
    case FileError::Kind::TooBig:
        return std::string();
    case FileError::Kind::System:
        return systemReason(error.code);
    case FileError::Kind::NotRegular:
        return notRegularReason(error.fileKind);
    case FileError::Kind::ForeignSymlink:
        return "ссылка «" + escapeControls(error.path) +
               "» лежит в общей папке и принадлежит другому пользователю; по ней не сохраняем.";
    case FileError::Kind::ForeignFile:
        return "файл «" + escapeControls(error.path) +
               "» лежит в общей папке и принадлежит другому пользователю; в него не сохраняем.";
    case FileError::Kind::LinkedFile:
        return "у файла «" + escapeControls(error.path) +
               "» есть и другие имена (жёсткие ссылки), а сам он чужой или лежит в общей папке; в "
               "него не сохраняем.";
    case FileError::Kind::LostInPlace:
        return systemReason(error.code) +
               ". Файл перезаписывался на месте, и его прежнее содержимое потеряно.";
    }
    return std::string();
}

} // namespace tarvel::platform
