// The presenter's view calls on the main window's controls.
#include "win/main_window_view.h"

#include <commctrl.h>
#include <commdlg.h>

#include "platform/win32_text.h"
#include "win/accessible_names.h"
#include "win/main_window_parts.h"

namespace tarvel::win {

namespace {

using parts::windowText;
using platform::utf8FromWide;
using platform::wideFromUtf8;

// An edit control ends its lines in CR LF; the presenter's texts in LF.
std::wstring withCrLf(const std::wstring &text) {
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'\n') out += L'\r';
        out += c;
    }
    return out;
}

std::wstring withoutCr(const std::wstring &text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')) out += text[i];
    return out;
}

int panelOf(Control control) {
    return control == Control::StatusPanel0 ? 0 : 1;
}

} // namespace

Control MainWindow::View::controlOf(HWND hwnd) const {
    for (Control c : {Control::ComboBox1, Control::ComboBox2, Control::Edit33, Control::Button4,
                      Control::Button12, Control::Button15, Control::Button2, Control::Button48,
                      Control::Memo1, Control::Memo2})
        if (window_.control(c) == hwnd) return c;
    return Control::Other;
}

std::string MainWindow::View::text(Control control) const {
    switch (control) {
    case Control::StatusPanel0:
    case Control::StatusPanel1:
        return utf8FromWide(window_.panelText(panelOf(control)));
    case Control::Memo1:
    case Control::Memo2:
        return utf8FromWide(withoutCr(windowText(window_.control(control))));
    case Control::N2:
        return "Открыть";
    case Control::N3:
        return "Сохранить";
    default:
        if (HWND hwnd = window_.control(control)) return utf8FromWide(windowText(hwnd));
        return {};
    }
}

void MainWindow::View::setText(Control control, const std::string &text) {
    const std::wstring wide = wideFromUtf8(text);
    switch (control) {
    // A panel is called by its text: a screen reader hears of each change.
    case Control::StatusPanel0:
        window_.showPanel0(wide);
        statusPartNameChanged(window_.statusBar_, 0);
        window_.updatePanel0ToolTip();
        return;
    case Control::StatusPanel1:
        SendMessageW(window_.statusBar_, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(wide.c_str()));
        statusPartNameChanged(window_.statusBar_, 1);
        return;
    case Control::Memo1:
    case Control::Memo2:
        SetWindowTextW(window_.control(control), withCrLf(wide).c_str());
        return;
    default:
        break;
    }
    HWND hwnd = window_.control(control);
    if (!hwnd) return;
    SetWindowTextW(hwnd, wide.c_str());
    // The program's own text is no change of the operator's.
    if (control == Control::ComboBox1) window_.portTextBefore_ = wide;
}

void MainWindow::View::showChoice(Control box, const std::string &text) {
    HWND hwnd = window_.control(box);
    if (!hwnd) return;
    const std::wstring wide = wideFromUtf8(text);
    const LRESULT index = SendMessageW(hwnd, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(wide.c_str()));
    // The exact text: the list's search ignores case.
    if (index != CB_ERR && text == [&] {
            const LRESULT length = SendMessageW(hwnd, CB_GETLBTEXTLEN, index, 0);
            std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
            SendMessageW(hwnd, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<std::size_t>(length));
            return utf8FromWide(item);
        }())
        SendMessageW(hwnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    else
        SetWindowTextW(hwnd, wide.c_str());
    if (box == Control::ComboBox1) window_.portTextBefore_ = wide;
}

void MainWindow::View::addChoice(Control box, const std::string &text) {
    HWND hwnd = window_.control(box);
    if (!hwnd) return;
    const std::wstring wide = wideFromUtf8(text);
    const LRESULT count = SendMessageW(hwnd, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        const LRESULT length = SendMessageW(hwnd, CB_GETLBTEXTLEN, i, 0);
        std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
        SendMessageW(hwnd, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(length));
        if (item == wide) return; // the list has it already (its own search ignores case)
    }
    // Adding to the list leaves the text the box shows as it was.
    SendMessageW(hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
}

void MainWindow::View::setEnabled(Control control, bool enabled) {
    if (control == Control::N2 || control == Control::N3) {
        EnableMenuItem(window_.menu_, control == Control::N2 ? kIdN2 : kIdN3,
                       MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        return;
    }
    if (HWND hwnd = window_.control(control)) EnableWindow(hwnd, enabled);
}

bool MainWindow::View::enabled(Control control) const {
    if (control == Control::N2 || control == Control::N3)
        return !(GetMenuState(window_.menu_, control == Control::N2 ? kIdN2 : kIdN3, MF_BYCOMMAND) &
                 (MF_GRAYED | MF_DISABLED));
    HWND hwnd = window_.control(control);
    return hwnd && IsWindowEnabled(hwnd);
}

void MainWindow::View::setReadOnly(Control control, bool readOnly) {
    if (control == Control::Memo1 || control == Control::Memo2)
        SendMessageW(window_.control(control), EM_SETREADONLY, readOnly, 0);
}

void MainWindow::View::setToolTip(Control control, const std::string &text) {
    if (control != Control::StatusPanel1) return;
    window_.panel1Tip_ = wideFromUtf8(text);
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = window_.statusBar_;
    tool.uId = 1;
    tool.lpszText = window_.panel1Tip_.data();
    SendMessageW(window_.toolTips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

void MainWindow::View::setFocus(Control control) {
    if (HWND hwnd = window_.control(control)) SetFocus(hwnd);
}

Control MainWindow::View::focus() const {
    HWND focused = GetFocus();
    if (!focused) return Control::None;
    // The port and speed boxes take the keyboard in their edit field.
    Control control = controlOf(focused);
    if (control == Control::Other) control = controlOf(GetParent(focused));
    if (control == Control::Other) return Control::Other;
    return IsWindowEnabled(window_.control(control)) ? control : Control::None;
}

std::vector<std::string> MainWindow::View::displayLines(Control memo) {
    return window_.displayLines(memo);
}

void MainWindow::View::selectText(Control memo, int line, int column) {
    if (memo != Control::Memo1 && memo != Control::Memo2) return;
    HWND edit = window_.control(memo);
    // Walked over the control's own text, whose positions EM_SETSEL takes: lines end in CR LF,
    // and a character outside the basic plane is one column but two positions.
    const std::wstring text = windowText(edit);
    int atLine = 1, atColumn = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r') continue;
        if (c == L'\n') {
            if (atLine == line) return; // the line is shorter than that
            ++atLine;
            atColumn = 1;
            continue;
        }
        const std::size_t length = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() &&
                                           text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF
                                       ? 2
                                       : 1;
        if (atLine == line && atColumn == column) {
            SendMessageW(edit, EM_SETSEL, i, i + length);
            SendMessageW(edit, EM_SCROLLCARET, 0, 0);
            return;
        }
        i += length - 1;
        ++atColumn;
    }
}

void MainWindow::View::showProgress(int value, int maximum, const std::string &format) {
    SendMessageW(window_.progress_, PBM_SETRANGE32, 0, maximum);
    SendMessageW(window_.progress_, PBM_SETPOS, static_cast<WPARAM>(value), 0);
    const std::wstring text = wideFromUtf8(format);
    SetWindowTextW(window_.progress_, text.c_str()); // its name for assistive technology
    if (!window_.progressShown_) {
        window_.progressShown_ = true;
        window_.layoutStatusBar();
        ShowWindow(window_.progress_, SW_SHOWNA);
    }
    SendMessageW(window_.statusBar_, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(text.c_str()));
    statusPartNameChanged(window_.statusBar_, 2);
}

void MainWindow::View::hideProgress() {
    if (!window_.progressShown_) return;
    window_.progressShown_ = false;
    ShowWindow(window_.progress_, SW_HIDE);
    SendMessageW(window_.statusBar_, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(L""));
    window_.layoutStatusBar();
}

void MainWindow::View::message(const std::string &caption, const std::string &text, Icon icon) {
    window_.dialogs_->message(window_.hwnd_, wideFromUtf8(caption), wideFromUtf8(text),
                              icon == Icon::Error ? MB_ICONERROR : 0);
}

MainWindow::View::DialogState &MainWindow::View::state(FileDialog dialog) {
    if (dialog == FileDialog::OpenDialog1) return open_;
    if (dialog == FileDialog::SaveDialog1) return save_;
    return saveLog_;
}

std::optional<ChosenFile> MainWindow::View::chooseFile(FileDialog dialog) {
    DialogState &kept = state(dialog);
    // The longest path the system takes, with room for its end.
    std::wstring buffer(32768, L'\0');
    buffer.replace(0, std::min(kept.name.size(), buffer.size() - 1), kept.name);
    static const wchar_t kFilter[] = L"Текстовый (*.txt)\0*.txt\0Любой файл (*.*)\0*.*\0";
    OPENFILENAMEW chooser{};
    chooser.lStructSize = sizeof chooser;
    chooser.hwndOwner = window_.hwnd_;
    chooser.lpstrFilter = kFilter;
    chooser.nFilterIndex = kept.filter;
    chooser.lpstrFile = buffer.data();
    chooser.nMaxFile = static_cast<DWORD>(buffer.size());
    // A typed name of a file that does not exist is taken (opening it then says so); an
    // existing file is replaced without a question; the read-only box is hidden.
    chooser.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    const bool save = dialog != FileDialog::OpenDialog1;
    if (!window_.dialogs_->runFileDialog(chooser, save)) return std::nullopt;
    kept.filter = chooser.nFilterIndex;
    buffer.resize(wcsnlen(buffer.c_str(), buffer.size()));
    return ChosenFile{utf8FromWide(buffer), chooser.nFilterIndex == 2};
}

void MainWindow::View::rememberFile(FileDialog dialog, const std::string &name) {
    state(dialog).name = wideFromUtf8(name);
}

void MainWindow::View::setTimerInterval(int ms) {
    timerMs_ = ms;
    if (timerRunning_) startTimer();
}

void MainWindow::View::startTimer() {
    timerRunning_ = SetTimer(window_.hwnd_, kIdleTimer, static_cast<UINT>(timerMs_), nullptr) != 0;
}

void MainWindow::View::stopTimer() {
    KillTimer(window_.hwnd_, kIdleTimer);
    timerRunning_ = false;
}

// One message stands for every call queued before the window's thread reads the queue. A posted
// message, unlike a wait of the thread's own loop, is also delivered inside the modal loops of
// the message boxes and the file dialogs, so an exchange's end is shown while one is open.
void MainWindow::View::postToWindowThread(std::function<void()> call) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return;
        posted_.push_back(std::move(call));
        if (wakePosted_) return;
        wakePosted_ = true;
    }
    PostMessageW(window_.hwnd_, kRunPostedMessage, 0, 0);
}

void MainWindow::View::runPosted() {
    {
        // Cleared before the queue is read: a call posted meanwhile posts a message again.
        std::lock_guard lock(mutex_);
        wakePosted_ = false;
    }
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(mutex_);
            if (posted_.empty()) return;
            call = std::move(posted_.front());
            posted_.pop_front();
        }
        call();
    }
}

void MainWindow::View::closeQueue() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    posted_.clear();
}

int MainWindow::View::doubleClickIntervalMs() const {
    return static_cast<int>(GetDoubleClickTime());
}

} // namespace tarvel::win
