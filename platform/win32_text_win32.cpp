// Text across the Win32 boundary.
#include "platform/win32_text.h"

#include <windows.h>

namespace tarvel::platform {

std::wstring wideFromUtf8(std::string_view utf8) {
    // The conversion call treats a zero length as an error, so empty text is answered without it.
    if (utf8.empty()) return {};
    // Called without an output buffer, it returns the number of UTF-16 units needed; the explicit
    // input length means no terminator is counted.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    // If measuring fails, size is 0 and the result is an empty string.
    std::wstring out(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(),
                            size);
    return out;
}

std::string utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                            size, nullptr, nullptr);
    return out;
}

std::string systemErrorText(unsigned long error) {
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address through the cast
    // argument. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are
    // passed for them.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::string text = buffer ? utf8FromWide(std::wstring_view(buffer, length)) : std::string();
    // The buffer belongs to the caller and is released only after its text has been converted into
    // `text`.
    if (buffer) LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace tarvel::platform
