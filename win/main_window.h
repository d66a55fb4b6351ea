// The main window on Win32: three tabs (connect, status, printing), the status bar with its
// progress bar, the menus "Образец чека" and "Журнал". It is a view of the operator presenter
// (operator/operator_presenter.h): the controls only show and report, the presenter decides.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "operator/operator_presenter.h"
#include "win/registry_settings.h"
#include "win/window_dialogs.h"

namespace tarvel::win {

class LogWindow;

// The controls' identifiers, as WM_COMMAND names them.
enum ControlId : int {
    kIdTabs = 100,
    kIdComboBox1,
    kIdComboBox2,
    kIdEdit33,
    kIdButton4,
    kIdButton12,
    kIdButton15,
    kIdButton2,
    kIdButton48,
    kIdMemo1,
    kIdMemo2,
    kIdStatusBar,
    kIdProgress,
    kIdLabel42,
    kIdLabel43,
    kIdLabel34,
    kIdN2 = 200,
    kIdN3,
    kIdShowLog,
    kIdSaveLog,
    kIdClearLog,
};

class MainWindow {
public:
    // Creates the window, hidden; `dialogs` answers its modal boxes (the system's when null).
    explicit MainWindow(std::unique_ptr<WindowDialogs> dialogs = nullptr);
    // Stops a running exchange and closes the port; the settings are stored by close().
    ~MainWindow();
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    HWND handle() const { return hwnd_; }
    HWND control(Control control) const;
    HWND tabs() const { return tabs_; }
    HWND statusBar() const { return statusBar_; }
    HWND progressBar() const { return progress_; }
    HMENU menu() const { return menu_; }
    // The page of tab `index` (0 connect, 1 status, 2 printing).
    HWND page(int index) const { return pages_[index]; }
    void selectTab(int index);
    int selectedTab() const;

    OperatorPresenter &presenter() { return *presenter_; }
    LogWindow &exchangeLog() { return *log_; }
    bool closed() const { return closed_; }

    // Shows the window centred on its screen; the first time, the settings come into the boxes.
    void show(int showCommand);
    // The operator closes the window: the port closes, the settings are stored, it goes away.
    void close();

    // The keyboard before the window's controls get it: Tab moves on from a memo, Enter presses
    // the focused button, Esc stops the exchange, then the dialog navigation. True when taken.
    bool translate(MSG &message);
    // Runs the thread's message loop until the window is closed; the process's exit status.
    static int runMessageLoop(MainWindow &window);

    // The text of a status bar panel, of the progress bar's text, of a control.
    std::wstring panelText(int part) const;
    // The memo's lines as it shows them: a wrapped line counts as its display lines.
    std::vector<std::string> displayLines(Control memo) const;
    // The tooltip a control shows now: a status panel's, or the text of the tooltip control's
    // tool for the control; empty when it has none.
    std::wstring toolTip(Control control);
    // The tooltip of item `index` of the port box's open list, resolved afresh.
    std::wstring itemToolTip(int index);

private:
    class View;
    friend class View;

    static LRESULT CALLBACK pageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK portListProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR data);
    std::wstring portToolTip(const std::wstring &name);
    void updatePanel0ToolTip();
    bool panel0Cut() const;
    // Panel 0 shows `whole`, cut in the middle when the panel is too narrow for it.
    void showPanel0(std::wstring whole);
    void fitPanel0();
    int panel0Room() const;
    int textWidth(const std::wstring &text) const;
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
    void createControls();
    void createMenu();
    void nameForScreenReaders();
    // Places every control for the window's DPI; fonts are made afresh for it.
    void layout();
    void layoutStatusBar();
    void makeFonts();
    void fitButtonsToTexts();
    void onCommand(int id, int code, HWND from);
    void onNotify(NMHDR &header);
    void showPage(int index);
    void portTextMayHaveChanged();
    int scaled(int pixels) const;

    std::unique_ptr<WindowDialogs> dialogs_;
    std::unique_ptr<View> view_;
    RegistrySettings settings_;
    std::unique_ptr<OperatorPresenter> presenter_;
    std::unique_ptr<LogWindow> log_;

    HWND hwnd_ = nullptr;
    HWND tabs_ = nullptr;
    HWND pages_[3] = {};
    HWND label42_ = nullptr, label43_ = nullptr, label34_ = nullptr;
    HWND comboBox1_ = nullptr, comboBox2_ = nullptr, edit33_ = nullptr;
    HWND button4_ = nullptr, button12_ = nullptr, button15_ = nullptr, button2_ = nullptr,
         button48_ = nullptr;
    HWND memo1_ = nullptr, memo2_ = nullptr;
    HWND statusBar_ = nullptr, progress_ = nullptr;
    HWND toolTips_ = nullptr;
    HWND portList_ = nullptr; // the port box's drop-down list
    int hoveredPort_ = -1;    // the list's item under the pointer
    HMENU menu_ = nullptr, sampleMenu_ = nullptr, logMenu_ = nullptr;
    HFONT font_ = nullptr, memo1Font_ = nullptr, memo2Font_ = nullptr;
    UINT dpi_ = 96;
    bool shown_ = false;
    bool closed_ = false;
    bool progressShown_ = false;
    std::wstring portTextBefore_; // the port box's text as the operator last left it
    std::wstring panel0Tip_;      // the tooltip of status panel 0
    std::wstring panel0Whole_;    // status panel 0's whole text, of which it may show less
    std::wstring panel1Tip_;      // the tooltip of status panel 1
};

// The window's DPI: GetDpiForWindow where the system has it (Windows 10), else the screen's.
UINT windowDpi(HWND hwnd);

} // namespace tarvel::win
