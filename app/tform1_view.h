// The main window as the presenter's view: each control of the presenter's list is a widget of
// the form, and the timer, the file dialogs and the queue to the window's thread are the window's.
#pragma once

#include "app/tform1.h"
#include "operator/operator_view.h"

class QFileDialog;
class QTimer;
class QWidget;
class WindowThreadQueue;

class TForm1::View : public tarvel::OperatorView {
public:
    View(TForm1 &form, OperatorDialogs &dialogs);

    QTimer *timer() const { return timer_; }
    // Drops the calls still queued for the window's thread: the presenter is gone.
    void closeQueue();
    // The control a widget is, Other when it is none of them.
    tarvel::Control control(const QWidget *widget) const;

    std::string text(tarvel::Control control) const override;
    void setText(tarvel::Control control, const std::string &text) override;
    void showChoice(tarvel::Control box, const std::string &text) override;
    void addChoice(tarvel::Control box, const std::string &text) override;
    void setEnabled(tarvel::Control control, bool enabled) override;
    bool enabled(tarvel::Control control) const override;
    void setReadOnly(tarvel::Control control, bool readOnly) override;
    void setToolTip(tarvel::Control control, const std::string &text) override;
    void setFocus(tarvel::Control control) override;
    tarvel::Control focus() const override;
    std::vector<std::string> displayLines(tarvel::Control memo) override;
    void selectText(tarvel::Control memo, int line, int column) override;
    void showProgress(int value, int maximum, const std::string &format) override;
    void hideProgress() override;
    void message(const std::string &caption, const std::string &text, Icon icon) override;
    std::optional<tarvel::ChosenFile> chooseFile(tarvel::FileDialog dialog) override;
    void rememberFile(tarvel::FileDialog dialog, const std::string &name) override;
    void setTimerInterval(int ms) override;
    void startTimer() override;
    void stopTimer() override;
    void postToWindowThread(std::function<void()> call) override;
    int doubleClickIntervalMs() const override;
    void exchangeFinished() override;

private:
    QWidget *widget(tarvel::Control control) const;
    // The file dialogs are built on first use: each costs a noticeable share of the start-up
    // time. Once built, a dialog keeps the last name confirmed in it.
    QFileDialog &fileDialog(tarvel::FileDialog dialog);

    TForm1 &form_;
    OperatorDialogs &dialogs_;
    QTimer *timer_;
    WindowThreadQueue *queue_;
    QFileDialog *saveLogDialog_ = nullptr;
};
