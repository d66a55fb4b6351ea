// The main window's places for its DPI: the window's size, the tabs and pages, the controls,
// the status bar's panels and progress bar, the fonts, and buttons grown to fit their texts.
#include "win/main_window.h"

#include <commctrl.h>

#include <algorithm>
#include <array>

#include "platform/win32_text.h"
#include "win/accessible_names.h"
#include "win/main_window_parts.h"
#include "win/main_window_view.h"

namespace tarvel::win {

namespace {

using namespace parts;
using platform::wideFromUtf8;

constexpr int kStatusBarHeight = 19;
constexpr int kPanel0Width = 100;
constexpr int kProgressWidth = 140;
constexpr int kProgressTextWidth = 110;

// A control's place on its page, in pixels at 96 dots per inch.
struct Place {
    int left, top, width, height;
};

} // namespace

UINT windowDpi(HWND hwnd) {
    // Windows 10 1607 and later know each window's own DPI; Windows 7 has one for the screen.
    using GetDpiForWindowCall = UINT(WINAPI *)(HWND);
    static const auto getDpiForWindow =
        reinterpret_cast<GetDpiForWindowCall>(reinterpret_cast<void *>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow && hwnd) {
        if (const UINT dpi = getDpiForWindow(hwnd)) return dpi;
    }
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

int MainWindow::scaled(int pixels) const {
    return MulDiv(pixels, static_cast<int>(dpi_), 96);
}

void MainWindow::makeFonts() {
    for (HFONT font : {font_, memo1Font_, memo2Font_})
        if (font) DeleteObject(font);
    auto make = [this](int pixels, const wchar_t *face, DWORD pitch) {
        return CreateFontW(-scaled(pixels), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           RUSSIAN_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, pitch, face);
    };
    font_ = make(11, L"MS Sans Serif", DEFAULT_PITCH | FF_SWISS);
    memo1Font_ = make(15, L"Times New Roman", VARIABLE_PITCH | FF_ROMAN);
    // Fixedsys is a bitmap font of one size: beyond 96 dots per inch a scalable fixed font.
    memo2Font_ = make(13, dpi_ == 96 ? L"Fixedsys" : L"Courier New", FIXED_PITCH | FF_MODERN);
    for (HWND hwnd : {tabs_, label42_, label43_, label34_, comboBox1_, comboBox2_, edit33_,
                      button4_, button12_, button15_, button2_, button48_, statusBar_})
        SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    SendMessageW(memo1_, WM_SETFONT, reinterpret_cast<WPARAM>(memo1Font_), TRUE);
    SendMessageW(memo2_, WM_SETFONT, reinterpret_cast<WPARAM>(memo2Font_), TRUE);
}

void MainWindow::layout() {
    // The window: a client area of 597 × 450 below the menu bar.
    RECT frame{0, 0, scaled(kClientWidth), scaled(kClientHeight)};
    using AdjustForDpi = BOOL(WINAPI *)(LPRECT, DWORD, BOOL, DWORD, UINT);
    static const auto adjustForDpi = reinterpret_cast<AdjustForDpi>(reinterpret_cast<void *>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    if (adjustForDpi)
        adjustForDpi(&frame, kStyle, TRUE, WS_EX_CONTROLPARENT, dpi_);
    else
        AdjustWindowRectEx(&frame, kStyle, TRUE, WS_EX_CONTROLPARENT);
    SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A menu bar that wraps takes from the client area: the window grows by what it took.
    RECT client{};
    GetClientRect(hwnd_, &client);
    if (client.bottom < scaled(kClientHeight)) {
        SetWindowPos(hwnd_, nullptr, 0, 0, frame.right - frame.left,
                     frame.bottom - frame.top + scaled(kClientHeight) - client.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        GetClientRect(hwnd_, &client);
    }

    const int barHeight = scaled(kStatusBarHeight);
    SendMessageW(statusBar_, SB_SETMINHEIGHT, static_cast<WPARAM>(barHeight), 0);
    SendMessageW(statusBar_, WM_SIZE, 0, 0);
    RECT bar{};
    GetWindowRect(statusBar_, &bar);
    const int barTop = client.bottom - (bar.bottom - bar.top);
    MoveWindow(tabs_, 0, 0, client.right, barTop, TRUE);
    RECT display{0, 0, client.right, barTop};
    SendMessageW(tabs_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
    for (HWND page : pages_)
        MoveWindow(page, display.left, display.top, display.right - display.left,
                   display.bottom - display.top, TRUE);
    // The tab control, first in the window's order, covers no page: it keeps its tabs and its
    // frame round the display area.
    HRGN tabsRegion = CreateRectRgn(0, 0, client.right, barTop);
    HRGN inside = CreateRectRgn(display.left, display.top, display.right, display.bottom);
    CombineRgn(tabsRegion, tabsRegion, inside, RGN_DIFF);
    DeleteObject(inside);
    SetWindowRgn(tabs_, tabsRegion, TRUE); // the window owns the region from here on
    layoutStatusBar();

    auto place = [this](HWND hwnd, Place at) {
        MoveWindow(hwnd, scaled(at.left), scaled(at.top), scaled(at.width), scaled(at.height),
                   TRUE);
    };
    // A label is as wide as its text.
    auto placeLabel = [this](HWND label, int left, int top) {
        HDC dc = GetDC(label);
        HGDIOBJ old = SelectObject(dc, font_);
        const std::wstring text = windowText(label);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        SelectObject(dc, old);
        ReleaseDC(label, dc);
        MoveWindow(label, scaled(left), scaled(top), size.cx + 2, size.cy, TRUE);
    };
    placeLabel(label42_, 184, 96);
    placeLabel(label43_, 184, 144);
    placeLabel(label34_, 168, 192);
    // A drop-down box's height is its list's: the edit field itself keeps its font's height.
    place(comboBox1_, {144, 112, 140, 200});
    place(comboBox2_, {144, 160, 140, 200});
    place(edit33_, {144, 208, 140, 21});
    place(button4_, {336, 112, 129, 25});
    place(button12_, {336, 160, 129, 25});
    place(memo1_, {24, 24, 313, 353});
    place(button15_, {392, 136, 145, 25});
    place(button2_, {392, 184, 145, 25});
    place(memo2_, {24, 24, 305, 353});
    place(button48_, {408, 184, 105, 25});
    fitButtonsToTexts();
}

// Panel 0 is 100 pixels wide and panel 1 takes the rest; while an exchange shows its progress,
// the progress bar's text and the bar itself take the right end.
void MainWindow::layoutStatusBar() {
    RECT client{};
    GetClientRect(statusBar_, &client);
    const int width = client.right;
    std::array<int, 4> parts{scaled(kPanel0Width), -1, -1, -1};
    int count = 2;
    if (progressShown_) {
        parts[1] = std::max(parts[0], width - scaled(kProgressWidth + kProgressTextWidth));
        parts[2] = std::max(parts[1], width - scaled(kProgressWidth));
        count = 4;
    }
    SendMessageW(statusBar_, SB_SETPARTS, static_cast<WPARAM>(count),
                 reinterpret_cast<LPARAM>(parts.data()));
    RECT part{};
    if (progressShown_ && SendMessageW(statusBar_, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&part)))
        MoveWindow(progress_, part.left + 1, part.top + 1, part.right - part.left - 2,
                   part.bottom - part.top - 2, TRUE);
    // The tooltips of panels 0 and 1 are their tools' ids.
    for (int panel = 0; panel < 2; ++panel)
        if (toolTips_ && SendMessageW(statusBar_, SB_GETRECT, static_cast<WPARAM>(panel),
                                      reinterpret_cast<LPARAM>(&part))) {
            TTTOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = statusBar_;
            tool.uId = static_cast<UINT_PTR>(panel);
            tool.rect = part;
            SendMessageW(toolTips_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
        }
    fitPanel0();
    updatePanel0ToolTip();
}

// Panel 0's tooltip is its whole text when the panel is too narrow to show it all, as in the Qt
// window; none when it fits.
void MainWindow::updatePanel0ToolTip() {
    panel0Tip_ = panel0Cut() ? panelText(0) : std::wstring();
    if (!toolTips_) return;
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = statusBar_;
    tool.uId = 0;
    tool.lpszText = panel0Tip_.data();
    SendMessageW(toolTips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

bool MainWindow::panel0Cut() const {
    return !panel0Whole_.empty() && textWidth(panel0Whole_) > panel0Room();
}

int MainWindow::panel0Room() const {
    RECT part{};
    if (!SendMessageW(statusBar_, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part))) return 0;
    // The bar draws a part's text inside its border, a few pixels in from each side.
    return part.right - part.left - 2 * scaled(3);
}

int MainWindow::textWidth(const std::wstring &text) const {
    HDC dc = GetDC(statusBar_);
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(statusBar_, dc);
    return size.cx;
}

void MainWindow::showPanel0(std::wstring whole) {
    panel0Whole_ = std::move(whole);
    fitPanel0();
}

// As the Qt window: a name too long for the panel keeps its start and its end (a network
// address's host and port both stay in sight), with "…" for the middle; the whole name is in
// the tooltip and is what a screen reader hears.
void MainWindow::fitPanel0() {
    std::wstring shown = panel0Whole_;
    if (panel0Cut()) {
        const int room = panel0Room();
        // The most characters kept, half from each end, that fit beside the ellipsis.
        std::size_t low = 0, high = panel0Whole_.size();
        auto cut = [&](std::size_t kept) {
            const std::size_t head = (kept + 1) / 2, tail = kept / 2;
            return panel0Whole_.substr(0, head) + L"…" +
                   panel0Whole_.substr(panel0Whole_.size() - tail);
        };
        while (low < high) {
            const std::size_t mid = (low + high + 1) / 2;
            if (textWidth(cut(mid)) <= room)
                low = mid;
            else
                high = mid - 1;
        }
        shown = cut(low);
    }
    SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    setStatusPartName(statusBar_, 0, shown == panel0Whole_ ? std::wstring() : panel0Whole_);
}

// A button too narrow for one of its texts (a stop text while its exchange runs) grows about its
// centre, staying on its page; the controls around it stay where they are.
void MainWindow::fitButtonsToTexts() {
    if (!presenter_) return;
    for (HWND button : {button4_, button12_, button15_, button2_, button48_}) {
        RECT place{};
        GetWindowRect(button, &place);
        HWND page = GetParent(button);
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&place), 2);
        HDC dc = GetDC(button);
        HGDIOBJ old = SelectObject(dc, font_);
        int wanted = place.right - place.left;
        for (const std::string &text : presenter_->buttonTexts(view_->controlOf(button))) {
            const std::wstring wide = wideFromUtf8(text);
            SIZE size{};
            GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
            wanted = std::max<int>(wanted, size.cx + scaled(16));
        }
        SelectObject(dc, old);
        ReleaseDC(button, dc);
        if (wanted == place.right - place.left) continue;
        RECT pageRect{};
        GetClientRect(page, &pageRect);
        wanted = std::min<int>(wanted, pageRect.right);
        const int centre = (place.left + place.right) / 2;
        const int left =
            std::clamp<int>(centre - wanted / 2, 0, std::max<int>(0, pageRect.right - wanted));
        MoveWindow(button, left, place.top, wanted, place.bottom - place.top, TRUE);
    }
}

} // namespace tarvel::win
