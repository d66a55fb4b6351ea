// Names and descriptions that screen readers (NVDA, Narrator, JAWS through MSAA and UI
// Automation) say for controls that show no caption of their own. A named control answers
// WM_GETOBJECT for its client area with the system's own accessible object for it, all of whose
// answers stand but its name and description. Windows 7 and wine both ask so; wine's dynamic
// annotation (IAccPropServices) is a stub, so the window does not rely on it. The interfaces
// are named by __uuidof: liboleacc.a has IID_IAccessible only as an import of oleacc.dll's data.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace tarvel::win {

// `control` is called `name` and described by `description` (none when empty), until it goes.
void setAccessibleName(HWND control, std::wstring name, std::wstring description = {});

// Each part of `statusBar` is a child named by the text it shows now and described by its entry
// of `descriptions`. While `cover` shows, the status bar's last part is that window's object.
void setStatusPartNames(HWND statusBar, std::vector<std::wstring> descriptions, HWND cover);

// A status bar part that shows its text cut is called by the whole of it (none: by what it shows).
void setStatusPartName(HWND statusBar, int part, std::wstring whole);

// The text a status bar part shows now, which is also its name unless set apart.
std::wstring statusPartText(HWND statusBar, int part);

// Tells screen readers that the text, and so the name, of a status bar part changed.
void statusPartNameChanged(HWND statusBar, int part);

} // namespace tarvel::win
