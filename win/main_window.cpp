// The main window: its controls, menus, tooltips and messages (its places for the DPI are in
// main_window_layout.cpp, its keyboard in main_window_keys.cpp).
#include "win/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>
#include <cwchar>

#include "link/port_choices.h"
#include "link/port_inventory.h"
#include "operator/window_captions.h"
#include "platform/win32_text.h"
#include "printing/sample_receipt.h"
#include "settings/stored_settings.h"
#include "win/accessible_names.h"
#include "win/log_window.h"
#include "win/main_window_parts.h"
#include "win/main_window_view.h"
#include "win/window_proc.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace tarvel::win {

namespace {

using namespace parts;
using platform::utf8FromWide;
using platform::wideFromUtf8;

constexpr wchar_t kWindowClass[] = L"TarvelPrintMainWindow";
constexpr wchar_t kPageClass[] = L"TarvelPrintPage";

// A caption of the window's, UTF-8, as the Win32 calls take it.
std::wstring caption(std::string_view text) {
    return wideFromUtf8(text);
}

HWND child(HWND parent, const wchar_t *cls, const wchar_t *text, DWORD style, int id,
           DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

void addItems(HWND box, const auto &items) {
    for (std::string_view item : items) {
        const std::wstring wide = wideFromUtf8(item);
        SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    }
}

} // namespace

MainWindow::MainWindow(std::unique_ptr<WindowDialogs> dialogs)
    : dialogs_(dialogs ? std::move(dialogs) : std::make_unique<WindowDialogs>()) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    static const bool registered = [instance] {
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                      ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS |
                                          ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW main{};
        main.cbSize = sizeof main;
        main.lpfnWndProc = &ownedWindowProc<MainWindow, &MainWindow::hwnd_, &MainWindow::handle>;
        main.hInstance = instance;
        main.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        main.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        main.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0,
                                                   LR_DEFAULTSIZE | LR_SHARED));
        main.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                     GetSystemMetrics(SM_CXSMICON),
                                                     GetSystemMetrics(SM_CYSMICON), LR_SHARED));
        main.lpszClassName = kWindowClass;
        RegisterClassExW(&main);
        WNDCLASSEXW page{};
        page.cbSize = sizeof page;
        page.lpfnWndProc = &MainWindow::pageProc;
        page.hInstance = instance;
        page.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        page.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        page.lpszClassName = kPageClass;
        RegisterClassExW(&page);
        return true;
    }();
    (void)registered;

    view_ = std::make_unique<View>(*this);
    CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, caption(captions::kTitle).c_str(), kStyle,
                    CW_USEDEFAULT, CW_USEDEFAULT, kClientWidth, kClientHeight, nullptr, nullptr,
                    instance, this);
    dpi_ = windowDpi(hwnd_);
    createMenu();
    createControls();
    makeFonts();
    layout();
    presenter_ = std::make_unique<OperatorPresenter>(*view_, settings_);
    log_ = std::make_unique<LogWindow>(hwnd_, presenter_->exchangeLog());
}

MainWindow::~MainWindow() {
    // The log window reads the presenter's log: it goes first. The presenter then stops a
    // running exchange and shows its end while the controls are still here.
    log_.reset();
    presenter_.reset();
    view_->closeQueue();
    if (hwnd_) DestroyWindow(hwnd_);
    for (HFONT font : {font_, memo1Font_, memo2Font_})
        if (font) DeleteObject(font);
}

HWND MainWindow::control(Control which) const {
    switch (which) {
    case Control::ComboBox1:
        return comboBox1_;
    case Control::ComboBox2:
        return comboBox2_;
    case Control::Edit33:
        return edit33_;
    case Control::Button4:
        return button4_;
    case Control::Button12:
        return button12_;
    case Control::Button15:
        return button15_;
    case Control::Button2:
        return button2_;
    case Control::Button48:
        return button48_;
    case Control::Memo1:
        return memo1_;
    case Control::Memo2:
        return memo2_;
    case Control::Caption:
        return hwnd_;
    default:
        return nullptr;
    }
}

void MainWindow::createMenu() {
    menu_ = CreateMenu();
    sampleMenu_ = CreatePopupMenu();
    // A menu item names its shortcut after a tab, as Win32 menus show them.
    AppendMenuW(sampleMenu_, MF_STRING, kIdN2,
                (caption(captions::kOpenItem) + L"\tCtrl+O").c_str());
    AppendMenuW(sampleMenu_, MF_STRING, kIdN3,
                (caption(captions::kSaveItem) + L"\tCtrl+S").c_str());
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sampleMenu_),
                caption(captions::kSampleMenu).c_str());
    logMenu_ = CreatePopupMenu();
    AppendMenuW(logMenu_, MF_STRING, kIdShowLog, caption(captions::kShowLogItem).c_str());
    AppendMenuW(logMenu_, MF_STRING, kIdSaveLog, caption(captions::kSaveLogItem).c_str());
    AppendMenuW(logMenu_, MF_STRING, kIdClearLog, caption(captions::kClearLogItem).c_str());
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(logMenu_),
                caption(captions::kLogMenu).c_str());
    SetMenu(hwnd_, menu_);
}

// The controls are made in their tab order: the dialog navigation follows the order of making.
// Each label comes just before the box it names, so its mnemonic, once it has one, leads there.
void MainWindow::createControls() {
    // The tab control comes first in the window's order, so Tab reaches the tabs before a
    // page's controls, as in the Qt window. The pages are its siblings: its window region leaves
    // out its display area (layout()), where the page that shows lies.
    tabs_ = child(hwnd_, WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS, kIdTabs);
    for (int i = 0; i < 3; ++i) {
        const std::wstring title = caption(captions::kTabs[static_cast<std::size_t>(i)]);
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t *>(title.c_str());
        SendMessageW(tabs_, TCM_INSERTITEMW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
        pages_[i] = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, title.c_str(),
                                    WS_CHILD | WS_CLIPSIBLINGS | (i == 0 ? WS_VISIBLE : 0), 0, 0, 0,
                                    0, hwnd_, nullptr, GetModuleHandleW(nullptr), this);
    }

    HWND connect = pages_[0];
    label42_ =
        child(connect, L"STATIC", caption(captions::kPortLabel).c_str(), SS_LEFT, kIdLabel42);
    comboBox1_ = child(connect, WC_COMBOBOXW, L"",
                       CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, kIdComboBox1);
    label43_ =
        child(connect, L"STATIC", caption(captions::kSpeedLabel).c_str(), SS_LEFT, kIdLabel43);
    comboBox2_ = child(connect, WC_COMBOBOXW, L"",
                       CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP, kIdComboBox2);
    button4_ = child(connect, WC_BUTTONW, caption(captions::kConnectButton).c_str(),
                     BS_PUSHBUTTON | WS_TABSTOP, kIdButton4);
    button12_ = child(connect, WC_BUTTONW, caption(captions::kSearchButton).c_str(),
                      BS_PUSHBUTTON | WS_TABSTOP, kIdButton12);
    label34_ =
        child(connect, L"STATIC", caption(captions::kPasswordLabel).c_str(), SS_LEFT, kIdLabel34);
    edit33_ =
        child(connect, WC_EDITW, L"", ES_AUTOHSCROLL | WS_TABSTOP, kIdEdit33, WS_EX_CLIENTEDGE);
    addItems(comboBox1_, kPortChoices);
    addItems(comboBox2_, kSpeedChoices);
    SetWindowTextW(comboBox1_, wideFromUtf8(kDefaultPort).c_str());
    SetWindowTextW(comboBox2_, wideFromUtf8(kDefaultSpeed).c_str());
    portTextBefore_ = windowText(comboBox1_);

    HWND status = pages_[1];
    button2_ = child(status, WC_BUTTONW, caption(captions::kStateCodeButton).c_str(),
                     BS_PUSHBUTTON | WS_TABSTOP, kIdButton2);
    // Word wrap: no horizontal scrolling; no scroll bars.
    memo1_ = child(status, WC_EDITW, L"\r\n\r\n\r\n",
                   ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_TABSTOP, kIdMemo1,
                   WS_EX_CLIENTEDGE);
    SetWindowTextW(memo1_, L"\r\n\r\n\r\n");
    button15_ = child(status, WC_BUTTONW, caption(captions::kStateButton).c_str(),
                      BS_PUSHBUTTON | WS_TABSTOP, kIdButton15);

    HWND print = pages_[2];
    button48_ = child(print, WC_BUTTONW, caption(captions::kPrintButton).c_str(),
                      BS_PUSHBUTTON | WS_TABSTOP, kIdButton48);
    memo2_ = child(print, WC_EDITW, L"",
                   ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | WS_VSCROLL | WS_TABSTOP,
                   kIdMemo2, WS_EX_CLIENTEDGE);
    std::wstring sample = wideFromUtf8(kInitialSampleText);
    std::wstring crlf;
    for (wchar_t c : sample) {
        if (c == L'\n') crlf += L'\r';
        crlf += c;
    }
    SetWindowTextW(memo2_, crlf.c_str());
    for (HWND memo : {memo1_, memo2_})
        SendMessageW(memo, EM_SETLIMITTEXT, 0, 0); // as long as the memory allows

    statusBar_ = child(hwnd_, STATUSCLASSNAMEW, L"", 0, kIdStatusBar);
    progress_ = CreateWindowExW(0, PROGRESS_CLASSW, L"", WS_CHILD, 0, 0, 0, 0, statusBar_,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIdProgress)),
                                GetModuleHandleW(nullptr), nullptr);

    // Tooltips, those of the Qt window: each item of the port box's open list says what its
    // name stands for on this machine now, asked for each time it shows; status panel 1's says
    // why the last port did not open; panel 0's shows a text too long for it. The box itself
    // has none.
    toolTips_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    SendMessageW(toolTips_, TTM_SETMAXTIPWIDTH, 0, 600);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(comboBox1_, &info) && info.hwndList) {
        portList_ = info.hwndList;
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(portList_);
        tool.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        SetWindowSubclass(portList_, &MainWindow::portListProc, 0,
                          reinterpret_cast<DWORD_PTR>(this));
    }
    // Panel 0's shows its whole text when the panel cuts it.
    for (UINT_PTR part : {0, 1}) {
        TTTOOLINFOW panel{};
        panel.cbSize = sizeof panel;
        panel.uFlags = TTF_SUBCLASS;
        panel.hwnd = statusBar_;
        panel.uId = part;
        panel.lpszText = part == 0 ? panel0Tip_.data() : panel1Tip_.data();
        SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&panel));
    }

    nameForScreenReaders();
}

// What a screen reader says for the controls without a caption of their own, as in the Qt
// window: a box is called by its label, without the label's '&'.
void MainWindow::nameForScreenReaders() {
    setAccessibleName(memo1_, caption(captions::kAnswerMemoName));
    setAccessibleName(memo2_, caption(captions::kSampleMemoName));
    setAccessibleName(progress_, caption(captions::kProgressName));
    for (auto [box, label] :
         {std::pair{comboBox1_, captions::kPortLabel}, std::pair{comboBox2_, captions::kSpeedLabel},
          std::pair{edit33_, captions::kPasswordLabel}}) {
        const std::wstring name = caption(captions::withoutMnemonic(label));
        setAccessibleName(box, name);
        // The edit field of a combo box has the keyboard focus: it is called the same.
        if (HWND field = comboEdit(box)) setAccessibleName(field, name);
    }
    setStatusPartNames(statusBar_,
                       {caption(captions::kPortPanelDescription),
                        caption(captions::kLinkPanelDescription), caption(captions::kProgressName)},
                       progress_);
}

void MainWindow::selectTab(int index) {
    SendMessageW(tabs_, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
    showPage(index);
}

int MainWindow::selectedTab() const {
    return static_cast<int>(SendMessageW(tabs_, TCM_GETCURSEL, 0, 0));
}

void MainWindow::showPage(int index) {
    HWND focused = GetFocus();
    for (int i = 0; i < 3; ++i)
        ShowWindow(pages_[i], i == index ? SW_SHOW : SW_HIDE);
    // The keyboard focus never stays on a hidden page.
    for (int i = 0; i < 3; ++i)
        if (i != index && focused && IsChild(pages_[i], focused)) SetFocus(tabs_);
}

void MainWindow::show(int showCommand) {
    if (!shown_) {
        // Centred on the screen's work area.
        MONITORINFO monitor{};
        monitor.cbSize = sizeof monitor;
        GetMonitorInfoW(MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
        RECT frame{};
        GetWindowRect(hwnd_, &frame);
        const RECT &work = monitor.rcWork;
        SetWindowPos(hwnd_, nullptr,
                     work.left + (work.right - work.left - (frame.right - frame.left)) / 2,
                     work.top + (work.bottom - work.top - (frame.bottom - frame.top)) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    if (shown_) return;
    shown_ = true;
    fitButtonsToTexts();
    SetFocus(comboBox1_);
    presenter_->FormShow();
    portTextBefore_ = windowText(comboBox1_);
}

void MainWindow::close() {
    if (closed_) return;
    closed_ = true;
    presenter_->FormClose();
    log_->hide();
    ShowWindow(hwnd_, SW_HIDE);
}

// The operator changed the port box's text, by typing or by picking from its list; a pick or a
// key that leaves the text as it was is no change.
void MainWindow::portTextMayHaveChanged() {
    const std::wstring now = windowText(comboBox1_);
    if (now == portTextBefore_) return;
    portTextBefore_ = now;
    presenter_->ComboBox1Change();
}

void MainWindow::onCommand(int id, int code, HWND from) {
    switch (id) {
    case kIdButton4:
        if (code == BN_CLICKED) presenter_->Button4Click();
        return;
    case kIdButton12:
        if (code == BN_CLICKED) presenter_->Button12Click();
        return;
    case kIdButton15:
        if (code == BN_CLICKED) presenter_->Button15Click();
        return;
    case kIdButton2:
        if (code == BN_CLICKED) presenter_->Button2Click();
        return;
    case kIdButton48:
        if (code == BN_CLICKED) presenter_->Button48Click();
        return;
    case kIdComboBox1:
        if (code == CBN_EDITCHANGE) portTextMayHaveChanged();
        if (code == CBN_SELCHANGE) {
            // The box puts the picked item into its edit field only after telling of the pick.
            const LRESULT index = SendMessageW(from, CB_GETCURSEL, 0, 0);
            if (index == CB_ERR) return;
            const LRESULT length = SendMessageW(from, CB_GETLBTEXTLEN, index, 0);
            std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
            SendMessageW(from, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()));
            item.resize(static_cast<std::size_t>(length));
            SetWindowTextW(from, item.c_str());
            portTextMayHaveChanged();
        }
        return;
    case kIdN2:
        presenter_->N2Click();
        return;
    case kIdN3:
        presenter_->N3Click();
        return;
    case kIdShowLog:
        log_->show();
        return;
    case kIdSaveLog:
        log_->save();
        return;
    case kIdClearLog:
        log_->clear();
        return;
    default:
        return;
    }
}

// What a port name stands for now, resolved afresh: an adapter plugged in while the tool runs
// shows up.
std::wstring MainWindow::portToolTip(const std::wstring &name) {
    PortNameContext context = portNameContextFromEnvironment();
    context.mapping = settings_.portMapping();
    const PortDescription port = describePort(utf8FromWide(name), context);
    return wideFromUtf8(portStateText(port, context));
}

std::wstring MainWindow::toolTip(Control which) {
    if (which == Control::StatusPanel0) return panel0Tip_;
    if (which == Control::StatusPanel1) return panel1Tip_;
    // Any other control shows a tip only when the tooltip control knows it as a tool.
    HWND hwnd = control(which);
    if (!hwnd) return {};
    for (HWND part : {hwnd, comboEdit(hwnd)}) {
        TTTOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        tool.hwnd = hwnd_;
        tool.uId = reinterpret_cast<UINT_PTR>(part);
        if (!part || !SendMessageW(toolTips_, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)))
            continue;
        std::wstring text(1024, L'\0');
        tool.lpszText = text.data();
        SendMessageW(toolTips_, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
        text.resize(std::wcslen(text.c_str()));
        return text;
    }
    return {};
}

std::wstring MainWindow::itemToolTip(int index) {
    const LRESULT length = SendMessageW(comboBox1_, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) return {};
    std::wstring item(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(comboBox1_, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(length));
    return portToolTip(item);
}

// The list tells its tooltip when the pointer moves to another item, so the tip shows that one.
LRESULT CALLBACK MainWindow::portListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR data) {
    auto *window = reinterpret_cast<MainWindow *>(data);
    if (message == WM_MOUSEMOVE) {
        const LRESULT hit = SendMessageW(hwnd, LB_ITEMFROMPOINT, 0, lParam);
        const int item = HIWORD(hit) ? -1 : LOWORD(hit);
        if (item != window->hoveredPort_) {
            window->hoveredPort_ = item;
            SendMessageW(window->toolTips_, TTM_POP, 0, 0);
        }
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &MainWindow::portListProc, 0);
    return DefSubclassProc(hwnd, message, wParam, lParam);
}

void MainWindow::onNotify(NMHDR &header) {
    if (header.hwndFrom == tabs_ && header.code == TCN_SELCHANGE) {
        showPage(selectedTab());
        return;
    }
    if (header.hwndFrom == toolTips_ && header.code == TTN_GETDISPINFOW) {
        static std::wstring shown;
        shown = header.idFrom == reinterpret_cast<UINT_PTR>(portList_) ? itemToolTip(hoveredPort_)
                                                                       : std::wstring();
        reinterpret_cast<NMTTDISPINFOW &>(header).lpszText = shown.data();
    }
}

std::wstring MainWindow::panelText(int part) const {
    if (part == 0) return panel0Whole_;
    return statusPartText(statusBar_, part);
}

// The lines as the edit control breaks them for display: each one runs from its own first
// character to the next one's, less the line break that ends a typed line.
std::vector<std::string> MainWindow::displayLines(Control which) const {
    HWND memo = control(which);
    std::vector<std::string> lines;
    if (!memo) return lines;
    const std::wstring text = windowText(memo);
    if (text.empty()) return lines;
    const int count = static_cast<int>(SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        const auto start = static_cast<std::size_t>(SendMessageW(memo, EM_LINEINDEX, i, 0));
        std::size_t end = text.size();
        if (i + 1 < count)
            end = static_cast<std::size_t>(SendMessageW(memo, EM_LINEINDEX, i + 1, 0));
        std::wstring line = text.substr(start, end - start);
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, L"\r\n") == 0)
            line.resize(line.size() - 2);
        lines.push_back(utf8FromWide(line));
    }
    // The empty line after a line break at the very end is not a line of the text.
    if (lines.size() > 1 && text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0 &&
        lines.back().empty())
        lines.pop_back();
    return lines;
}

LRESULT CALLBACK MainWindow::pageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto *create = reinterpret_cast<CREATESTRUCTW *>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto *window = reinterpret_cast<MainWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // A page's controls report to the window.
    if (window && (message == WM_COMMAND || message == WM_NOTIFY))
        return window->handle(message, wParam, lParam);
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT MainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (presenter_) onCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
        return 0;
    case WM_NOTIFY:
        if (presenter_) onNotify(*reinterpret_cast<NMHDR *>(lParam));
        return 0;
    case WM_TIMER:
        if (wParam == kIdleTimer && presenter_) presenter_->idleTick();
        return 0;
    case kRunPostedMessage:
        view_->runPosted();
        return 0;
    case WM_CLOSE:
        close();
        return 0;
    case WM_DPICHANGED: {
        dpi_ = HIWORD(wParam);
        const RECT &suggested = *reinterpret_cast<RECT *>(lParam);
        SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top,
                     suggested.right - suggested.left, suggested.bottom - suggested.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        makeFonts();
        layout();
        return 0;
    }
    default:
        return DefWindowProcW(hwnd_, message, wParam, lParam);
    }
}

} // namespace tarvel::win
