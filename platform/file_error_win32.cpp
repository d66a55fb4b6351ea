// The system's words for an error on Windows. std::error_code::message() asks FormatMessageA for
// a Win32 code, whose text is in the ANSI code page (Windows-1251 on a Russian system): the
// UTF-16 text is asked for instead and made UTF-8. An errno value keeps the C library's words.
#include "platform/file_error.h"

#include "platform/win32_text.h"

#include <windows.h>

#include <cerrno>

namespace tarvel::platform {

bool isMissingFile(const FileError &error) {
    if (error.kind != FileError::Kind::System) return false;
    const int value = error.code.value();
    if (error.code.category() == std::system_category())
        return value == ERROR_FILE_NOT_FOUND || value == ERROR_PATH_NOT_FOUND;
    return value == ENOENT || value == ENOTDIR;
}

std::string systemMessage(const std::error_code &code) {
    if (code.category() != std::system_category()) return code.message();
    std::string text = systemErrorText(static_cast<unsigned long>(code.value()));
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    if (!text.empty()) return text;
    return "ошибка " + std::to_string(code.value());
}

} // namespace tarvel::platform
