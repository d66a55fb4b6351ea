// The main window's keyboard: what it takes before its controls (Esc, Tab from a memo, Enter on
// a button, Ctrl+O and Ctrl+S, Ctrl+Tab and Ctrl+PgUp/PgDn, Alt and a tab's letter), then the
// dialog navigation; and the thread's message loop.
#include "win/main_window.h"

#include <string>

#include "operator/mnemonic.h"
#include "operator/window_captions.h"
#include "platform/win32_text.h"
#include "win/log_window.h"

namespace tarvel::win {

namespace {

using platform::wideFromUtf8;

// The letter after a caption's '&'; none when it has none.
wchar_t mnemonicOf(std::string_view caption) {
    const std::wstring letter = wideFromUtf8(mnemonicLetter(std::string(caption)));
    return letter.empty() ? 0 : letter[0];
}

bool sameLetter(wchar_t a, wchar_t b) {
    if (!a || !b) return false;
    return CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(a))) ==
           CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(b)));
}

} // namespace

bool MainWindow::translate(MSG &message) {
    if (!hwnd_ || (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd))) return false;
    if (message.message == WM_KEYDOWN) {
        HWND focused = GetFocus();
        const bool control = GetKeyState(VK_CONTROL) < 0;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        switch (message.wParam) {
        case VK_ESCAPE:
            // An open list closes first.
            for (HWND box : {comboBox1_, comboBox2_})
                if (SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0)) return false;
            presenter_->requestStop(false);
            return true;
        case VK_TAB:
            if (control) {
                // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, as in a property sheet.
                selectTab((selectedTab() + (shift ? 2 : 1)) % 3);
                return true;
            }
            // Tab moves on from a memo; it never types a tab character.
            if (focused == memo1_ || focused == memo2_) {
                SetFocus(GetNextDlgTabItem(hwnd_, focused, shift));
                return true;
            }
            break;
        case 'O':
        case 'S':
            // The sample file's Ctrl+O and Ctrl+S, as its menu items say.
            if (control && !shift) {
                const bool open = message.wParam == 'O';
                if (GetMenuState(sampleMenu_, open ? kIdN2 : kIdN3, MF_BYCOMMAND) & MF_GRAYED)
                    return true;
                if (open)
                    presenter_->N2Click();
                else
                    presenter_->N3Click();
                return true;
            }
            break;
        case VK_NEXT:
        case VK_PRIOR:
            if (control) {
                selectTab((selectedTab() + (message.wParam == VK_PRIOR ? 2 : 1)) % 3);
                return true;
            }
            break;
        case VK_RETURN:
            // Enter presses the focused button, as Space does.
            for (HWND button : {button4_, button12_, button15_, button2_, button48_})
                if (focused == button) {
                    SendMessageW(button, BM_CLICK, 0, 0);
                    return true;
                }
            break;
        default:
            break;
        }
    }
    // Alt+letter of a tab turns to its page; the page's own controls take theirs after.
    if (message.message == WM_SYSCHAR)
        for (int i = 0; i < 3; ++i)
            if (sameLetter(mnemonicOf(captions::kTabs[static_cast<std::size_t>(i)]),
                           static_cast<wchar_t>(message.wParam))) {
                selectTab(i);
                SetFocus(tabs_);
                return true;
            }
    return IsDialogMessageW(hwnd_, &message) != FALSE;
}

int MainWindow::runMessageLoop(MainWindow &window) {
    MSG message{};
    while (!window.closed() && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (window.exchangeLog().translate(message) || window.translate(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}

} // namespace tarvel::win
