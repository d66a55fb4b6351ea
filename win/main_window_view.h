// The main window as the presenter's view: each control of the presenter's list is a Win32
// control of the window; the timer, the file dialogs and the queue of calls to the window's
// thread are the window's.
#pragma once

#include "win/main_window.h"

#include <deque>
#include <functional>
#include <mutex>

namespace tarvel::win {

// Posted to the main window: run the calls queued from other threads.
inline constexpr UINT kRunPostedMessage = WM_APP + 1;
inline constexpr UINT_PTR kIdleTimer = 1;

class MainWindow::View : public OperatorView {
public:
    explicit View(MainWindow &window) : window_(window) {}

    // On the window's thread: the queued calls, in order.
    void runPosted();
    // Drops the calls still queued: the presenter is gone.
    void closeQueue();
    Control controlOf(HWND hwnd) const;

    std::string text(Control control) const override;
    void setText(Control control, const std::string &text) override;
    void showChoice(Control box, const std::string &text) override;
    void addChoice(Control box, const std::string &text) override;
    void setEnabled(Control control, bool enabled) override;
    bool enabled(Control control) const override;
    void setReadOnly(Control control, bool readOnly) override;
    void setToolTip(Control control, const std::string &text) override;
    void setFocus(Control control) override;
    Control focus() const override;
    std::vector<std::string> displayLines(Control memo) override;
    void selectText(Control memo, int line, int column) override;
    void showProgress(int value, int maximum, const std::string &format) override;
    void hideProgress() override;
    void message(const std::string &caption, const std::string &text, Icon icon) override;
    std::optional<ChosenFile> chooseFile(FileDialog dialog) override;
    void rememberFile(FileDialog dialog, const std::string &name) override;
    void setTimerInterval(int ms) override;
    void startTimer() override;
    void stopTimer() override;
    void postToWindowThread(std::function<void()> call) override;
    int doubleClickIntervalMs() const override;

private:
    // What each file dialog keeps: the last name confirmed in it and its filter.
    struct DialogState {
        std::wstring name = L"*.txt";
        DWORD filter = 1;
    };
    DialogState &state(FileDialog dialog);

    MainWindow &window_;
    int timerMs_ = 1000;
    bool timerRunning_ = false;
    DialogState open_, save_, saveLog_;

    std::mutex mutex_; // guards posted_, wakePosted_ and closed_
    std::deque<std::function<void()>> posted_;
    bool wakePosted_ = false;
    bool closed_ = false;
};

} // namespace tarvel::win
