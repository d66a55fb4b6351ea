// The main window: three tabs (connect, status, printing), the status bar and the sample-receipt
// menu. The controls come from the form (tform1_form.h); what the handlers decide is the
// operator presenter's (operator/operator_presenter.h), of which this window is the Qt view.
#pragma once

#include "app/operator_dialogs.h"
#include "app/settings_adapter.h"
#include "app/tform1_form.h"
#include "operator/operator_presenter.h"

#include <QMainWindow>
#include <QStringList>
#include <memory>
#include <string>

class ExchangeLogKeeper;

class TForm1 : public QMainWindow, public TForm1Form {
    Q_OBJECT
public:
    explicit TForm1(std::unique_ptr<OperatorDialogs> dialogs = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1 &) = delete;
    TForm1 &operator=(const TForm1 &) = delete;

    // What the window decides.
    tarvel::OperatorPresenter &presenter() { return *presenter_; }

    // The port and the two shared texts, to look at; the exchanges own them while they run.
    const tarvel::PortHolder &commPortDriver() const { return presenter_->commPortDriver(); }
    const std::string &probeAnswer() const { return presenter_->probeAnswer(); }
    const std::string &replyHex() const { return presenter_->replyHex(); }

    // The line timings of the port and the exchanges; tests shorten them.
    void setLineTimings(const tarvel::LineTimings &timings) { presenter_->setLineTimings(timings); }
    bool exchangeRunning() const { return presenter_->exchangeRunning(); }
    // The operator's stop: the running exchange's button (`byClick`) or Esc.
    void requestStop(bool byClick) { presenter_->requestStop(byClick); }
    // Every text `button` can show, at rest and while an exchange runs; each fits the button.
    QStringList buttonTexts(const QPushButton *button) const;

    // The handlers, as the controls run them.
    void Button4Click() { presenter_->Button4Click(); }
    void Button12Click() { presenter_->Button12Click(); }
    void Zapros_sostoyanie() { presenter_->Zapros_sostoyanie(); }
    void Button15Click() { presenter_->Button15Click(); }
    void Button2Click() { presenter_->Button2Click(); }
    void Button48Click() { presenter_->Button48Click(); }
    void N2Click() { presenter_->N2Click(); }
    void N3Click() { presenter_->N3Click(); }
    void ComboBox1Change() { presenter_->ComboBox1Change(); }
    void Print_srift_prostoj(const std::string &line) { presenter_->Print_srift_prostoj(line); }
    void Print_srift_gyrny(const std::string &line) { presenter_->Print_srift_gyrny(line); }
    void Print_srift_dwojnoj(const std::string &line) { presenter_->Print_srift_dwojnoj(line); }
    void Print_kkm_s_fp(const std::string &line) { presenter_->Print_kkm_s_fp(line); }

    // The memo's lines as it shows them: a wrapped line counts as its display lines.
    QStringList memo2DisplayLines();

    // The exchange log: its menu and its window.
    ExchangeLogKeeper &exchangeLog() { return *log_; }

signals:
    // An exchange is over and its results are in the controls.
    void exchangeFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    class View;
    // Every signal of the controls, the shortcut and the timer to its handler, in one place.
    void connectControls();
    // A button too narrow for one of its texts grows about its centre.
    void fitButtonsToTexts();

    std::unique_ptr<OperatorDialogs> dialogs_;
    std::unique_ptr<View> view_;
    SettingsFileSettings settings_;
    std::unique_ptr<tarvel::OperatorPresenter> presenter_;
    ExchangeLogKeeper *log_ = nullptr;
    bool shown_ = false;
};
