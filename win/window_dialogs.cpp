// The system's own message box and file dialogs.
#include "win/window_dialogs.h"

#include <commdlg.h>

namespace tarvel::win {

void WindowDialogs::message(HWND owner, const std::wstring &caption, const std::wstring &text,
                            UINT flags) {
    MessageBoxW(owner, text.c_str(), caption.c_str(), MB_OK | flags);
}

bool WindowDialogs::runFileDialog(OPENFILENAMEW &dialog, bool save) {
    return save ? GetSaveFileNameW(&dialog) != FALSE : GetOpenFileNameW(&dialog) != FALSE;
}

} // namespace tarvel::win
