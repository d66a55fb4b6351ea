// The window's form as the operator meets it (texts, tabs, menus, tab order), the port box's
// change rule, and the settings in the registry: restored when the window shows, stored when
// it closes, Cyrillic and empty texts as they stood.
#include "window_fixture.h"

#include <commctrl.h>

#include "operator/window_captions.h"
#include "win/accessible_names.h"

namespace tarvel::testing {
namespace {

std::wstring tabName(HWND tabs, int index) {
    wchar_t buffer[64] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = buffer;
    item.cchTextMax = 64;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return buffer;
}

std::wstring menuText(HMENU menu, UINT position) {
    wchar_t buffer[64] = {};
    GetMenuStringW(menu, position, buffer, 64, MF_BYPOSITION);
    return buffer;
}

std::wstring registryText(const wchar_t *subkey, const wchar_t *name) {
    wchar_t buffer[256] = {};
    DWORD size = sizeof buffer;
    const std::wstring path = std::wstring(L"Print_Tarvel\\") + subkey;
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer,
                     &size) != ERROR_SUCCESS)
        return L"<missing>";
    return buffer;
}

using WindowForm = WindowTest;

std::wstring caption(std::string_view text) {
    return platform::wideFromUtf8(text);
}

// Each control shows its caption of the window's captions (operator/window_captions.h, which
// the Qt window shows too), the boxes their first texts.
TEST_F(WindowForm, ShowsTheWindowsCaptionsAndFirstTexts) {
    win::MainWindow &w = open();
    EXPECT_EQ(text(w.handle()), L"Vemo-03  ПЕЧАТЬ v2");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(tabName(w.tabs(), i), caption(captions::kTabs[static_cast<std::size_t>(i)]));
    EXPECT_EQ(tabName(w.tabs(), 0), L"По&дключение ФР");
    EXPECT_EQ(w.selectedTab(), 0);
    struct Shown {
        Control control;
        std::wstring text;
    };
    for (const Shown &c :
         {Shown{Control::ComboBox1, L"COM1"}, Shown{Control::ComboBox2, L"115200"},
          Shown{Control::Edit33, L"30"}, Shown{Control::Button4, caption(captions::kConnectButton)},
          Shown{Control::Button12, caption(captions::kSearchButton)},
          Shown{Control::Button15, caption(captions::kStateButton)},
          Shown{Control::Button2, caption(captions::kStateCodeButton)},
          Shown{Control::Button48, caption(captions::kPrintButton)},
          Shown{Control::Memo1, L"\r\n\r\n\r\n"}})
        EXPECT_EQ(text(c.control), c.text);
    EXPECT_EQ(text(Control::Button4), L"Подключи&ть ФР");
    for (auto [id, label] : {std::pair{win::kIdLabel42, captions::kPortLabel},
                             std::pair{win::kIdLabel43, captions::kSpeedLabel},
                             std::pair{win::kIdLabel34, captions::kPasswordLabel}})
        EXPECT_EQ(text(GetDlgItem(w.page(0), id)), caption(label));
    EXPECT_EQ(SendMessageW(control(Control::ComboBox1), CB_GETCOUNT, 0, 0), 9);
    EXPECT_EQ(SendMessageW(control(Control::ComboBox2), CB_GETCOUNT, 0, 0), 7);
    // The sample receipt: twenty lines, the first with its quoted word.
    const std::vector<std::string> sample = w.displayLines(Control::Memo2);
    ASSERT_EQ(sample.size(), 20u);
    EXPECT_EQ(sample[0], "          ООО \"ОБРАЗЕЦ\"");
    EXPECT_EQ(panel(0), L"");
    EXPECT_EQ(panel(1), L"");

    EXPECT_EQ(menuText(w.menu(), 0), caption(captions::kSampleMenu));
    EXPECT_EQ(menuText(w.menu(), 1), caption(captions::kLogMenu));
    HMENU sampleMenu = GetSubMenu(w.menu(), 0);
    // A Win32 menu item names its shortcut after a tab.
    EXPECT_EQ(menuText(sampleMenu, 0), caption(captions::kOpenItem) + L"\tCtrl+O");
    EXPECT_EQ(menuText(sampleMenu, 1), caption(captions::kSaveItem) + L"\tCtrl+S");
    EXPECT_EQ(menuText(sampleMenu, 0), L"&Открыть\tCtrl+O");
    HMENU logMenu = GetSubMenu(w.menu(), 1);
    EXPECT_EQ(menuText(logMenu, 0), caption(captions::kShowLogItem));
    EXPECT_EQ(menuText(logMenu, 1), caption(captions::kSaveLogItem));
    EXPECT_EQ(menuText(logMenu, 2), caption(captions::kClearLogItem));
}

// Alt and a tab's letter turn to that page, whichever page shows, as in the Qt window.
TEST_F(WindowForm, AltAndATabsLetterTurnsToItsPage) {
    win::MainWindow &w = open();
    for (auto [letter, page] : {std::pair{L'я', 1}, std::pair{L'Е', 2}, std::pair{L'д', 0}}) {
        MSG msg{w.handle(), WM_SYSCHAR, static_cast<WPARAM>(letter), 1 << 29, GetTickCount(), {}};
        EXPECT_TRUE(w.translate(msg));
        EXPECT_EQ(w.selectedTab(), page) << "Alt+" << static_cast<int>(letter);
    }
}

// Tab walks each page in the Qt window's order, from a memo too, and wraps through the tabs;
// the tabs come first, before a page's controls, in the window's order too (a screen reader's
// object navigation follows it).
TEST_F(WindowForm, TabFollowsTheOrderOfEachPage) {
    win::MainWindow &w = open();
    EXPECT_EQ(GetNextDlgTabItem(w.handle(), nullptr, FALSE), w.tabs());
    EXPECT_EQ(GetWindow(w.handle(), GW_CHILD), w.tabs());
    struct Page {
        int index;
        std::vector<HWND> order;
    };
    auto edit = [](HWND box) {
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        GetComboBoxInfo(box, &info);
        return info.hwndItem;
    };
    for (const Page &page :
         {Page{0,
               {edit(control(Control::ComboBox1)), edit(control(Control::ComboBox2)),
                control(Control::Button4), control(Control::Button12), control(Control::Edit33),
                w.tabs()}},
          Page{1,
               {control(Control::Button2), control(Control::Memo1), control(Control::Button15),
                w.tabs()}},
          Page{2, {control(Control::Button48), control(Control::Memo2), w.tabs()}}}) {
        SCOPED_TRACE(page.index);
        w.selectTab(page.index);
        EXPECT_EQ(GetNextDlgTabItem(w.handle(), nullptr, FALSE), w.tabs());
        SetFocus(w.tabs());
        for (HWND expected : page.order) {
            key(VK_TAB);
            wchar_t cls[64] = {};
            GetClassNameW(GetFocus(), cls, 64);
            EXPECT_EQ(GetFocus(), expected)
                << platform::utf8FromWide(cls) << " " << platform::utf8FromWide(text(GetFocus()));
        }
    }
    // A memo takes no tab character.
    EXPECT_EQ(text(Control::Memo2).find(L'\t'), std::wstring::npos);
}

// The operator's change of the port box names the port in panel 0 and empties panel 1; the
// program's own texts and the speed box change no panel.
TEST_F(WindowForm, OnlyTheOperatorsChangeOfThePortBoxMovesThePanels) {
    win::MainWindow &w = open();
    SendMessageW(w.statusBar(), SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"before"));
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    GetComboBoxInfo(control(Control::ComboBox1), &info);
    SetFocus(info.hwndItem);
    SendMessageW(info.hwndItem, EM_SETSEL, 4, 4);
    SendMessageW(info.hwndItem, WM_CHAR, L'0', 0);
    pump();
    EXPECT_EQ(panel(0), L"COM10");
    EXPECT_EQ(panel(1), L"");

    SendMessageW(w.statusBar(), SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(L"before"));
    SendMessageW(w.statusBar(), SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"before"));
    w.presenter().FormShow(); // the program sets the boxes' texts
    GetComboBoxInfo(control(Control::ComboBox2), &info);
    SetFocus(info.hwndItem);
    SendMessageW(info.hwndItem, WM_CHAR, L'0', 0);
    pump();
    // Panel 0 was written past the window here: what it shows is what must not move.
    EXPECT_EQ(win::statusPartText(w.statusBar(), 0), L"before");
    EXPECT_EQ(panel(1), L"before");

    // A pick from the list by key is a change, with the picked text.
    GetComboBoxInfo(control(Control::ComboBox1), &info);
    SetWindowTextW(control(Control::ComboBox1), L"COM1");
    SendMessageW(control(Control::ComboBox1), CB_SETCURSEL, 0, 0);
    SetFocus(info.hwndItem);
    key(VK_DOWN);
    EXPECT_EQ(text(Control::ComboBox1), L"COM2");
    EXPECT_EQ(panel(0), L"COM2");
    EXPECT_EQ(panel(1), L"");
}

// Each item of the port box's list says what its name stands for on this machine now; the box
// itself has no tooltip, as in the Qt window.
TEST_F(WindowForm, ThePortBoxsItemsNameTheDeviceBehindEachName) {
    needSims();
    win::MainWindow &w = open();
    const std::wstring port = platform::wideFromUtf8(simPort);
    setText(Control::ComboBox1, port);
    const int index = static_cast<int>(SendMessageW(control(Control::ComboBox1), CB_FINDSTRINGEXACT,
                                                    static_cast<WPARAM>(-1),
                                                    reinterpret_cast<LPARAM>(port.c_str())));
    ASSERT_GE(index, 0);
    const std::wstring tip = w.itemToolTip(index);
    EXPECT_EQ(tip.rfind(L"\\\\.\\" + port + L" — ", 0), 0u) << platform::utf8FromWide(tip);
    for (Control c : {Control::ComboBox1, Control::ComboBox2, Control::Edit33, Control::Button4})
        EXPECT_EQ(w.toolTip(c), L"") << static_cast<int>(c);
    EXPECT_EQ(w.toolTip(Control::StatusPanel1), L"");
    // Panel 0 shows the whole of a port name too long for it in its tooltip, as the Qt window.
    for (const std::wstring &name :
         {std::wstring(L"COM1"), std::wstring(L"\\\\.\\Адаптер кассы в подсобке, второй слева")}) {
        setText(Control::ComboBox1, name);
        w.presenter().ComboBox1Change();
        EXPECT_EQ(panel(0), name);
        EXPECT_EQ(w.toolTip(Control::StatusPanel0), name == L"COM1" ? L"" : name);
        // What the panel shows: the whole name, or its start and its end about a "…".
        const std::wstring shown = win::statusPartText(w.statusBar(), 0);
        if (name == L"COM1") {
            EXPECT_EQ(shown, name);
        } else {
            const std::size_t dots = shown.find(L'…');
            ASSERT_NE(dots, std::wstring::npos) << platform::utf8FromWide(shown);
            EXPECT_GT(dots, 2u);
            EXPECT_GT(shown.size() - dots - 1, 2u);
            EXPECT_EQ(name.rfind(shown.substr(0, dots), 0), 0u);
            const std::wstring end = shown.substr(dots + 1);
            EXPECT_EQ(name.substr(name.size() - end.size()), end);
        }
    }
    // A port that does not open: panel 1's tooltip says why, in the system's words.
    setText(Control::ComboBox1, L"COM9");
    click(Control::Button4);
    ASSERT_TRUE(waitForExchange());
    EXPECT_NE(w.toolTip(Control::StatusPanel1), L"");
}

TEST_F(WindowForm, SettingsRoundTripThroughTheRegistry) {
    {
        win::MainWindow &w = open();
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Print_Tarvel", 0, KEY_READ, &key),
                  ERROR_SUCCESS)
            << "the first start leaves the key behind";
        RegCloseKey(key);
        EXPECT_EQ(registryText(L"Port", L"prt"), L"<missing>");
        EXPECT_EQ(text(Control::ComboBox1), L"COM1");
        setText(Control::ComboBox1, L"Касса №2");
        setText(Control::ComboBox2, L"");
        SendMessageW(w.handle(), WM_CLOSE, 0, 0);
        EXPECT_TRUE(w.closed());
        EXPECT_EQ(registryText(L"Port", L"prt"), L"Касса №2");
        EXPECT_EQ(registryText(L"Skor", L"skt"), L"");
    }
    // The next start shows the texts as they stood, the empty one empty.
    open();
    EXPECT_EQ(text(Control::ComboBox1), L"Касса №2");
    EXPECT_EQ(text(Control::ComboBox2), L"");
    EXPECT_TRUE(dialogs.messages.empty());
}

} // namespace
} // namespace tarvel::testing
