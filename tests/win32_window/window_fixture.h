// The Win32 window in the test's own process: made with answering dialogs, driven by messages
// (BM_CLICK, WM_SETTEXT, key messages) and read back from its controls. The registers are
// tarvel-sim on pseudo-terminals that the wine prefix maps as COM ports (tests/wine/with_sims.sh).
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32_text.h"
#include "win/log_window.h"
#include "win/main_window.h"

namespace tarvel::testing {

// What the window's modal boxes were asked, and the file names a test chose for its dialogs.
struct DialogLog {
    struct Message {
        std::wstring caption, text;
        UINT flags;
    };
    struct FileAnswer {
        std::wstring name; // empty: the operator cancels
        DWORD filter = 1;
    };
    std::vector<Message> messages;
    std::deque<FileAnswer> answers;
    std::vector<std::wstring> offered; // the name each file dialog offered when it opened
};

class AnsweringDialogs : public win::WindowDialogs {
public:
    explicit AnsweringDialogs(DialogLog &log) : log_(log) {}
    void message(HWND, const std::wstring &caption, const std::wstring &text, UINT flags) override {
        log_.messages.push_back({caption, text, flags});
    }
    bool runFileDialog(OPENFILENAMEW &dialog, bool) override {
        log_.offered.push_back(dialog.lpstrFile);
        if (log_.answers.empty()) return false;
        const DialogLog::FileAnswer answer = log_.answers.front();
        log_.answers.pop_front();
        if (answer.name.empty()) return false;
        answer.name.copy(dialog.lpstrFile, dialog.nMaxFile - 1);
        dialog.lpstrFile[std::min<std::size_t>(answer.name.size(), dialog.nMaxFile - 1)] = L'\0';
        dialog.nFilterIndex = answer.filter;
        return true;
    }

private:
    DialogLog &log_;
};

inline std::string environment(const char *name) {
    const char *value = std::getenv(name);
    return value ? value : "";
}

// A Linux path of the simulator's files as wine shows it.
inline std::wstring hostPath(const std::string &path) {
    std::wstring wide = L"Z:" + platform::wideFromUtf8(path);
    for (wchar_t &c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

// A file's lines, CR LF or LF.
inline std::vector<std::string> fileLines(const std::wstring &path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> fileLines(const std::string &linuxPath) {
    return fileLines(hostPath(linuxPath));
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts as on a machine where the window never ran.
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Print_Tarvel");
        simPort = environment("TARVEL_WINE_SIM_PORT");
        silentPort = environment("TARVEL_WINE_SILENT_PORT");
    }
    void TearDown() override {
        window.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, L"Print_Tarvel");
    }
    void needSims() {
        if (simPort.empty() || silentPort.empty())
            GTEST_SKIP() << "run through tests/wine/with_sims.sh";
    }

    win::MainWindow &open() {
        window = std::make_unique<win::MainWindow>(std::make_unique<AnsweringDialogs>(dialogs));
        window->show(SW_SHOWNOACTIVATE);
        pump();
        return *window;
    }

    // Runs the window's messages until `done`, or false after `ms`.
    bool pumpUntil(const std::function<bool()> &done, int ms = 10000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (window && window->translate(message)) continue;
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            if (done()) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  end - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) return false;
            MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(left), QS_ALLINPUT,
                                        MWMO_INPUTAVAILABLE);
        }
    }
    // The messages waiting now.
    void pump() {
        pumpUntil([] { return true; }, 0);
    }
    bool waitForExchange(int ms = 20000) {
        return pumpUntil([this] { return !window->presenter().exchangeRunning(); }, ms);
    }

    HWND control(Control c) const { return window->control(c); }
    std::wstring text(HWND hwnd) const {
        std::wstring buffer(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
        buffer.resize(static_cast<std::size_t>(
            GetWindowTextW(hwnd, buffer.data(), static_cast<int>(buffer.size()))));
        return buffer;
    }
    std::wstring text(Control c) const { return text(control(c)); }
    void setText(Control c, const std::wstring &value) {
        SendMessageW(control(c), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    }
    std::wstring panel(int part) const { return window->panelText(part); }
    // A button pressed as a mouse click would: on its page, which is shown first.
    void click(Control button) {
        HWND hwnd = control(button);
        for (int i = 0; i < 3; ++i)
            if (IsChild(window->page(i), hwnd) && window->selectedTab() != i) window->selectTab(i);
        SendMessageW(hwnd, BM_CLICK, 0, 0);
        pump();
    }
    // A key pressed and released on the control with the keyboard focus.
    void key(WPARAM virtualKey, bool thenPump = true) {
        HWND target = GetFocus() ? GetFocus() : window->handle();
        for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
            MSG msg{target, message, virtualKey, 1, GetTickCount(), {}};
            if (window->translate(msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (thenPump) pump();
    }
    void shortenTimings(int inputMs = 200) {
        LineTimings quick;
        quick.inputMs = inputMs;
        quick.searchPauseMs = 20;
        window->presenter().setLineTimings(quick);
    }

    DialogLog dialogs;
    std::unique_ptr<win::MainWindow> window;
    std::string simPort, silentPort;
};

} // namespace tarvel::testing
