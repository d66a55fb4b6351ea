// The modal parts of the window: message boxes and the system's file dialogs, behind one small
// seam so a test answers them instead of an operator and never waits on a modal loop.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <string>

namespace tarvel::win {

class WindowDialogs {
public:
    virtual ~WindowDialogs() = default;
    // MessageBoxW with the single button "OK"; `flags` adds the icon.
    virtual void message(HWND owner, const std::wstring &caption, const std::wstring &text,
                         UINT flags);
    // GetOpenFileNameW or GetSaveFileNameW on the filled structure; false when cancelled.
    virtual bool runFileDialog(OPENFILENAMEW &dialog, bool save);
};

} // namespace tarvel::win
