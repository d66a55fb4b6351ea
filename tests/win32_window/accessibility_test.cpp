// What a screen reader hears of the window, asked as NVDA and Narrator ask it (MSAA): the names
// and descriptions of the controls without a caption of their own, the status bar's panels as
// its children named by their texts, and the progress while an exchange shows it.
#include "window_fixture.h"

#include <commctrl.h>
#include <oleacc.h>

namespace tarvel::testing {
namespace {

// What the accessible object of a window's client area, or of one of its children, says.
struct Said {
    HRESULT found = E_FAIL;
    std::wstring name, description;
    long role = 0;
};

std::wstring take(BSTR text) {
    std::wstring taken = text ? std::wstring(text, SysStringLen(text)) : std::wstring();
    SysFreeString(text);
    return taken;
}

Said ask(IAccessible *object, long child) {
    Said said;
    said.found = S_OK;
    VARIANT id{};
    id.vt = VT_I4;
    id.lVal = child;
    BSTR text = nullptr;
    if (object->get_accName(id, &text) == S_OK) said.name = take(text);
    text = nullptr;
    if (object->get_accDescription(id, &text) == S_OK) said.description = take(text);
    VARIANT role{};
    if (object->get_accRole(id, &role) == S_OK && role.vt == VT_I4) said.role = role.lVal;
    return said;
}

IAccessible *clientObject(HWND hwnd) {
    IAccessible *object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                          __uuidof(IAccessible),
                                          reinterpret_cast<void **>(&object))))
        return nullptr;
    return object;
}

Said said(HWND hwnd, long child = CHILDID_SELF) {
    IAccessible *object = clientObject(hwnd);
    if (!object) return {};
    Said result = ask(object, child);
    object->Release();
    return result;
}

// The status bar's children as a reader lists them: each part's name and description; a child
// that is an object of its own (the progress bar) is asked in its turn.
std::vector<Said> children(HWND bar) {
    std::vector<Said> list;
    IAccessible *object = clientObject(bar);
    if (!object) return list;
    long count = 0;
    object->get_accChildCount(&count);
    for (long i = 1; i <= count; ++i) {
        VARIANT id{};
        id.vt = VT_I4;
        id.lVal = i;
        IDispatch *own = nullptr;
        if (object->get_accChild(id, &own) == S_OK && own) {
            IAccessible *child = nullptr;
            own->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void **>(&child));
            own->Release();
            list.push_back(child ? ask(child, CHILDID_SELF) : Said{});
            if (child) child->Release();
        } else {
            list.push_back(ask(object, i));
        }
    }
    object->Release();
    return list;
}

class ScreenReader : public WindowTest {
protected:
    void SetUp() override {
        // A screen reader's thread is an apartment of its own; the test asks from the window's.
        com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        WindowTest::SetUp();
    }
    void TearDown() override {
        WindowTest::TearDown();
        if (SUCCEEDED(com)) CoUninitialize();
    }
    HRESULT com = E_FAIL;
};

HWND comboEdit(HWND box) {
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    return GetComboBoxInfo(box, &info) ? info.hwndItem : nullptr;
}

// The names of the Qt window's: the memos and the progress bar by their own, the boxes by their
// labels without the '&'. The system's answers stand for the rest (a memo is still text).
TEST_F(ScreenReader, HearsTheNameOfEachControlWithoutACaption) {
    win::MainWindow &w = open();
    w.exchangeLog().show();
    struct Case {
        const char *what;
        HWND hwnd;
        std::wstring name;
        long role;
    };
    for (const Case &c : {
             Case{"Memo1", control(Control::Memo1), L"Ответ ФР", ROLE_SYSTEM_TEXT},
             Case{"Memo2", control(Control::Memo2), L"Образец чека", ROLE_SYSTEM_TEXT},
             Case{"progress", w.progressBar(), L"Ход обмена", 0}, // wine: no progress bar role
             Case{"ComboBox1", control(Control::ComboBox1), L"СОМ порт", 0},
             Case{"ComboBox1's field", comboEdit(control(Control::ComboBox1)), L"СОМ порт",
                  ROLE_SYSTEM_TEXT},
             Case{"ComboBox2", control(Control::ComboBox2), L"Скорость", 0},
             Case{"ComboBox2's field", comboEdit(control(Control::ComboBox2)), L"Скорость",
                  ROLE_SYSTEM_TEXT},
             Case{"Edit33", control(Control::Edit33), L"Пароль (00-30h)", ROLE_SYSTEM_TEXT},
             Case{"log view", w.exchangeLog().view(), L"Журнал обмена", ROLE_SYSTEM_TEXT},
         }) {
        SCOPED_TRACE(c.what);
        const Said heard = said(c.hwnd);
        ASSERT_EQ(heard.found, S_OK);
        EXPECT_EQ(heard.name, c.name) << platform::utf8FromWide(heard.name);
        EXPECT_EQ(heard.description, L"");
        if (c.role) {
            EXPECT_EQ(heard.role, c.role);
        }
        // A reader finds the control's window from its object.
        IAccessible *object = clientObject(c.hwnd);
        ASSERT_NE(object, nullptr);
        HWND window = nullptr;
        EXPECT_EQ(WindowFromAccessibleObject(object, &window), S_OK);
        EXPECT_EQ(window, c.hwnd);
        object->Release();
    }
    // The port box's name has the very letters its label shows ("СОМ" is Cyrillic there).
    std::wstring label = text(GetDlgItem(w.page(0), win::kIdLabel42));
    label.erase(label.find(L'&'), 1);
    EXPECT_EQ(said(control(Control::ComboBox1)).name, label);
}

// Panel 0 and panel 1 are the status bar's children, each called by the text it shows now and
// described by what it is; while an exchange shows its progress, its text and its bar follow.
TEST_F(ScreenReader, HearsTheStatusPanelsByTheirTextsAndTheProgressWhileItShows) {
    needSims();
    win::MainWindow &w = open();
    struct Part {
        std::wstring name, description;
    };
    auto parts = [&] {
        std::vector<Part> list;
        for (const Said &child : children(w.statusBar()))
            list.push_back({child.name, child.description});
        return list;
    };
    auto expectParts = [&](const std::vector<Part> &expected) {
        const std::vector<Part> heard = parts();
        ASSERT_EQ(heard.size(), expected.size());
        for (std::size_t i = 0; i < heard.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(heard[i].name, expected[i].name) << platform::utf8FromWide(heard[i].name);
            EXPECT_EQ(heard[i].description, expected[i].description);
        }
    };
    expectParts({{L"", L"Порт"}, {L"", L"Состояние связи с ФР"}});

    // The name follows the text: the operator types a port, a connect fails on it.
    setText(Control::ComboBox1, L"COM9");
    click(Control::Button4);
    ASSERT_TRUE(waitForExchange());
    ASSERT_NE(panel(1), L"");
    expectParts({{L"COM9", L"Порт"}, {panel(1), L"Состояние связи с ФР"}});
    EXPECT_EQ(said(w.statusBar(), 1).role, ROLE_SYSTEM_STATICTEXT);

    // A search shows its progress: its text in a part, then the bar, called as in the Qt window.
    LineTimings slow;
    slow.inputMs = 20000;
    slow.searchPauseMs = 20000;
    w.presenter().setLineTimings(slow);
    setText(Control::ComboBox1, platform::wideFromUtf8(silentPort));
    click(Control::Button12);
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(w.progressBar()) != FALSE; }));
    const std::vector<Part> during = parts();
    ASSERT_EQ(during.size(), 4u);
    EXPECT_EQ(during[2].name, panel(2));
    EXPECT_NE(during[2].name, L"");
    EXPECT_EQ(during[2].description, L"Ход обмена");
    EXPECT_EQ(during[3].name, L"Ход обмена");
    w.presenter().requestStop(false);
    ASSERT_TRUE(waitForExchange(5000));
    EXPECT_EQ(parts().size(), 2u);
}

} // namespace
} // namespace tarvel::testing
