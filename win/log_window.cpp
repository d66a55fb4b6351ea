// The exchange log's window.
#include "win/log_window.h"

#include <commctrl.h>

#include <algorithm>

#include "operator/window_captions.h"
#include "platform/win32_text.h"
#include "win/accessible_names.h"
#include "win/main_window.h"
#include "win/window_proc.h"

namespace tarvel::win {

namespace {

// Keeps a read-only edit control in step with the exchange log's store. The first show() builds
// the window and reload() fills it; after that a timer runs takeNewLines(), which hands each batch
// to append(). The append writes at the end of the text and trims the top, so cursor_,
// lineLengths_, shownChars_ and dropped_ must change along with the text. Closing only hides the
// window and stops the timer, and the next show() goes on from the same cursor_.
constexpr wchar_t kClass[] = L"TarvelPrintLogWindow";
constexpr UINT_PTR kBatchTimer = 1;
// Often enough to look live, seldom enough that a babbling line costs the window little.
constexpr UINT kBatchIntervalMs = 100;
// One batch's most lines: a flood is taken in over several ticks, each a short block.
constexpr std::size_t kBatchLines = 250;
constexpr int kIdView = 1, kIdNote = 2, kIdShowPassword = 3;

std::wstring shownText(const LogLine &line, bool passwordShown) {
    return platform::wideFromUtf8(line.shown(passwordShown));
}

} // namespace

LogWindow::LogWindow(HWND owner, LogKeeper &keeper) : owner_(owner), keeper_(keeper) {}

LogWindow::~LogWindow() {
    // Destroying the window takes its child controls with it, so the fonts are deleted only once
    // no control uses them.
    if (hwnd_) DestroyWindow(hwnd_);
    for (HFONT font : {font_, fixedFont_})
        if (font) DeleteObject(font);
}

void LogWindow::create() {
    static const bool registered = [] {
        WNDCLASSEXW cls{};
        cls.cbSize = sizeof cls;
        cls.lpfnWndProc = &ownedWindowProc<LogWindow, &LogWindow::hwnd_, &LogWindow::handle>;
        cls.hInstance = GetModuleHandleW(nullptr);
        cls.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        cls.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        cls.lpszClassName = kClass;
        return RegisterClassExW(&cls) != 0;
    }();
    (void)registered;
    const UINT dpi = windowDpi(owner_);
    // The result is not stored here: the window procedure gets `this` as the creation parameter
    // and fills hwnd_, which the controls below need as their parent.
    CreateWindowExW(
        WS_EX_CONTROLPARENT, kClass, platform::wideFromUtf8(captions::kLogWindowTitle).c_str(),
        WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, MulDiv(760, static_cast<int>(dpi), 96),
        MulDiv(420, static_cast<int>(dpi), 96), owner_, nullptr, GetModuleHandleW(nullptr), this);
    // A negative height asks for the size of the characters, not of the whole line cell. At 144
    // DPI the 11 pixel face becomes 17.
    auto make = [](int pixels, const wchar_t *face, DWORD pitch) {
        return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, pitch, face);
    };
    font_ = make(MulDiv(11, static_cast<int>(dpi), 96), L"MS Sans Serif", DEFAULT_PITCH);
    fixedFont_ = make(MulDiv(13, static_cast<int>(dpi), 96), L"Courier New", FIXED_PITCH);
    // Controls start at zero size, and layout() places them. WS_VISIBLE is left to the caller, so
    // the note starts hidden.
    auto child = [this](const wchar_t *cls, const wchar_t *text, DWORD style, int id,
                        DWORD exStyle) {
        return CreateWindowExW(exStyle, cls, text, WS_CHILD | style, 0, 0, 0, 0, hwnd_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                               GetModuleHandleW(nullptr), nullptr);
    };
    // Above the first line kept: how many older lines dropped off.
    note_ = child(L"STATIC", L"", SS_LEFT | SS_NOPREFIX, kIdNote, 0);
    // Long frames are broken by the log itself; a line wider still wraps rather than hiding.
    view_ =
        child(WC_EDITW, L"",
              WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
              kIdView, WS_EX_CLIENTEDGE);
    // Zero asks for the largest limit the control allows, in place of the default of about 32,000
    // characters.
    SendMessageW(view_, EM_SETLIMITTEXT, 0, 0);
    setAccessibleName(view_, platform::wideFromUtf8(captions::kLogViewName));
    showPassword_ = child(WC_BUTTONW, L"Показывать пароль",
                          WS_VISIBLE | BS_AUTOCHECKBOX | WS_TABSTOP, kIdShowPassword, 0);
    SendMessageW(note_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageW(showPassword_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    SendMessageW(view_, WM_SETFONT, reinterpret_cast<WPARAM>(fixedFont_), FALSE);
    layout();
}

void LogWindow::layout() {
    if (!hwnd_) return;
    RECT client{};
    GetClientRect(hwnd_, &client);
    const int dpi = static_cast<int>(windowDpi(hwnd_));
    auto s = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
    const int margin = s(8), line = s(18);
    int top = margin;
    // IsWindowVisible is also false while the log window itself is hidden, so the note gets its
    // row only when both show.
    if (IsWindowVisible(note_)) {
        MoveWindow(note_, margin, top, client.right - 2 * margin, line, TRUE);
        top += line + s(4);
    }
    // Placed from the bottom up, the view takes what is left. At 96 DPI with a client height of
    // 380 the box starts at 354, and the view is 340 high without the note or 318 with it.
    const int boxTop = client.bottom - margin - line;
    MoveWindow(view_, margin, top, client.right - 2 * margin, std::max(0, boxTop - s(6) - top),
               TRUE);
    MoveWindow(showPassword_, margin, boxTop, client.right - 2 * margin, line, TRUE);
}

void LogWindow::show() {
    if (!hwnd_) {
        create();
        reload();
    }
    ShowWindow(hwnd_, SW_SHOW);
    SetForegroundWindow(hwnd_);
    // Comes after ShowWindow because showDroppedNote() compares against the note's real
    // visibility, which a hidden parent masks.
    takeNewLines();
    // Setting a timer with the same window and id replaces it, so repeated calls do not add
    // timers.
    SetTimer(hwnd_, kBatchTimer, kBatchIntervalMs, nullptr);
}

void LogWindow::hide() {
    if (!hwnd_) return;
    KillTimer(hwnd_, kBatchTimer);
    ShowWindow(hwnd_, SW_HIDE);
}

// False until the window is first made, so save() then passes the password as hidden.
bool LogWindow::passwordShown() const {
    return showPassword_ && SendMessageW(showPassword_, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void LogWindow::save() {
    keeper_.saveLog(passwordShown());
}

void LogWindow::clear() {
    keeper_.store().clear();
    if (hwnd_) reload();
}

// The operator's view follows the end unless it was scrolled up from the last line.
bool LogWindow::followsEnd() const {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    if (!GetScrollInfo(view_, SB_VERT, &info) || info.nPage == 0) return true;
    // The scroll range counts lines from zero. With 100 lines and a page of 20, position 80 gives
    // 100 > 99 and follows; position 79 does not.
    return info.nPos + static_cast<int>(info.nPage) > info.nMax;
}

void LogWindow::append(const std::vector<LogLine> &lines) {
    const bool show = passwordShown();
    std::wstring text;
    for (const LogLine &line : lines) {
        // The break leads a line instead of ending it, so the text never ends in an empty line.
        // Its two characters count in that line's length.
        const std::wstring shown =
            (shownChars_ || !text.empty() ? L"\r\n" : L"") + shownText(line, show);
        lineLengths_.push_back(shown.size());
        text += shown;
    }
    // Scroll position and selection are read before the edit, since inserting text changes both.
    const bool follow = followsEnd();
    const int firstVisible = static_cast<int>(SendMessageW(view_, EM_GETFIRSTVISIBLELINE, 0, 0));
    DWORD selStart = 0, selEnd = 0;
    SendMessageW(view_, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                 reinterpret_cast<LPARAM>(&selEnd));
    SendMessageW(view_, WM_SETREDRAW, FALSE, 0);
    const auto end = static_cast<WPARAM>(shownChars_);
    // EM_REPLACESEL writes over the selection, so an empty one at the end appends. ES_READONLY
    // stops only the operator's typing.
    SendMessageW(view_, EM_SETSEL, end, static_cast<LPARAM>(end));
    SendMessageW(view_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    shownChars_ += text.size();
    // The bound of the store holds for the view too: the oldest lines go from the top.
    std::size_t cut = 0;
    while (lineLengths_.size() > kLogLinesKept) {
        cut += lineLengths_.front();
        lineLengths_.pop_front();
        ++dropped_;
    }
    if (cut > 0) {
        // The next line's break went with it: the first line starts the text.
        const std::size_t breakChars = 2;
        // With lengths 5, 7, 7 and one line to drop, cut grows from 5 to 7, the new front shrinks
        // to 5, and 12 characters remain, still the sum of the lengths.
        cut += breakChars;
        lineLengths_.front() -= breakChars;
        SendMessageW(view_, EM_SETSEL, 0, static_cast<LPARAM>(cut));
        SendMessageW(view_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L""));
        shownChars_ -= cut;
    }
    if (follow) {
        const auto last = static_cast<WPARAM>(shownChars_);
        SendMessageW(view_, EM_SETSEL, last, static_cast<LPARAM>(last));
        SendMessageW(view_, EM_SCROLLCARET, 0, 0);
    } else {
        SendMessageW(view_, EM_SETSEL, selStart, static_cast<LPARAM>(selEnd));
        const int now = static_cast<int>(SendMessageW(view_, EM_GETFIRSTVISIBLELINE, 0, 0));
        SendMessageW(view_, EM_LINESCROLL, 0, firstVisible - now);
    }
    SendMessageW(view_, WM_SETREDRAW, TRUE, 0);
    // Turning redraw on again paints nothing by itself.
    InvalidateRect(view_, nullptr, TRUE);
}

void LogWindow::takeNewLines() {
    if (!hwnd_) return;
    const LogLineStore::Batch batch = keeper_.store().takeSince(cursor_, kBatchLines);
    // Missed lines never reach the view, so append() cannot count them.
    dropped_ += batch.missed;
    if (!batch.lines.empty()) append(batch.lines);
    showDroppedNote();
    // A flood leaves more than one batch behind: the rest comes at the next ticks, each short.
}

void LogWindow::showDroppedNote() {
    const bool visible = dropped_ > 0;
    if (visible)
        SetWindowTextW(note_, platform::wideFromUtf8(droppedLinesNote(dropped_).text).c_str());
    // The layout runs only when the note appears or goes, not at each new count.
    if (visible != (IsWindowVisible(note_) != FALSE)) {
        ShowWindow(note_, visible ? SW_SHOWNA : SW_HIDE);
        layout();
    }
}

void LogWindow::reload() {
    if (!hwnd_) return;
    // The snapshot also sets cursor_, so the next batch starts after these lines.
    std::vector<LogLine> lines = keeper_.store().snapshot(&cursor_);
    dropped_ = keeper_.store().droppedCount();
    // The store's note leads its snapshot; the window shows it above the lines.
    if (dropped_ > 0 && !lines.empty()) lines.erase(lines.begin());
    SetWindowTextW(view_, L"");
    lineLengths_.clear();
    // append() inserts at this offset, so it must be reset together with the text and the lengths.
    shownChars_ = 0;
    if (!lines.empty()) append(lines);
    showDroppedNote();
}

// True means IsDialogMessageW has already processed the message, so the caller must not dispatch
// it again.
bool LogWindow::translate(MSG &message) {
    if (!hwnd_ || (message.hwnd != hwnd_ && !IsChild(hwnd_, message.hwnd))) return false;
    return IsDialogMessageW(hwnd_, &message) != FALSE;
}

LRESULT LogWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        layout();
        return 0;
    case WM_TIMER:
        if (wParam == kBatchTimer) takeNewLines();
        return 0;
    case WM_COMMAND:
        // An automatic check box flips its mark before it reports the click, so reload() reads the
        // new state.
        if (LOWORD(wParam) == kIdShowPassword && HIWORD(wParam) == BN_CLICKED) reload();
        return 0;
    // Returning without DefWindowProcW matters: its default answer would destroy the window.
    case WM_CLOSE:
        hide(); // the log goes on recording; the window opens again from the menu
        return 0;
    case WM_CTLCOLORSTATIC:
        // The read-only view keeps the window colour of a text, not the grey of a label.
        if (reinterpret_cast<HWND>(lParam) == view_) {
            SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
            // A system colour brush belongs to the system and must not be deleted.
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        }
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

} // namespace tarvel::win
