// What the main window's files share: its size and style, and small reads of its controls.
#pragma once

#include <windows.h>

#include <string>

namespace tarvel::win::parts {

// The client area below the menu bar, in pixels at 96 dots per inch.
inline constexpr int kClientWidth = 597;
inline constexpr int kClientHeight = 450;
inline constexpr DWORD kStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

inline std::wstring windowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), length + 1)));
    return text;
}

// The edit field of a drop-down combo box.
inline HWND comboEdit(HWND box) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(box, &info) ? info.hwndItem : nullptr;
}

} // namespace tarvel::win::parts
