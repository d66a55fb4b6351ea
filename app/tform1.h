// The main window: three tabs (connect, status, printing), the status bar and the sample-receipt
// menu. Its handlers read the controls, run one exchange through the protocol code and put the
// results back into the controls. The controls themselves come from the form (tform1_form.h).
#pragma once

#include "app/operator_dialogs.h"
#include "app/tform1_form.h"
#include "exchanges/exchange_context.h"
#include "exchanges/short_command.h"
#include "link/port_holder.h"
#include "printing/line_markup.h"
#include "printing/print_text.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QMainWindow>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ExchangeLogKeeper;
class ExchangeRunner;
class QTimer;

class TForm1 : public QMainWindow, public TForm1Form {
    Q_OBJECT
public:
    explicit TForm1(std::unique_ptr<OperatorDialogs> dialogs = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1 &) = delete;
    TForm1 &operator=(const TForm1 &) = delete;

    // The port and the two shared texts, to look at; the exchanges own them while they run.
    const tarvel::PortHolder &commPortDriver() const { return CommPortDriver1; }
    const std::string &probeAnswer() const { return ProbeAnswer; }
    const std::string &replyHex() const { return ReplyHex; }

    // The line timings of the port and the exchanges; tests shorten them.
    void setLineTimings(const tarvel::LineTimings &timings);
    bool exchangeRunning() const;
    // The stop an operator asks for with the running exchange's button or Esc: the first asks
    // (a print job ends after its line), the next stops at once. `byClick`: a click on the
    // button, which is ignored within a double-click's time of the start.
    void requestStop(bool byClick);
    // Every text `button` can show, at rest and while an exchange runs; each fits the button.
    QStringList buttonTexts(const QPushButton *button) const;

    // Connect and port search.
    void Button4Click();
    void Button12Click();
    // Status and mode queries.
    void Zapros_sostoyanie();
    void Button15Click();
    void Button2Click();
    // Printing and the sample file.
    void Button48Click();
    void N2Click();
    void N3Click();
    void ComboBox1Change();

    // The steps every exchange is made of, as they reach the window: the probe's answer, the
    // reply (the answer memo is cleared for it), the result code into panel 1.
    void Zapros(const std::string &answer);
    void Otwet(const std::string &reply);
    void Oshibka();
    // One line printed in one style, as a print job of its own.
    void Print_srift_prostoj(const std::string &line);
    void Print_srift_gyrny(const std::string &line);
    void Print_srift_dwojnoj(const std::string &line);
    void Print_kkm_s_fp(const std::string &line);

    // The memo's lines as it shows them: a wrapped line counts as its display lines.
    QStringList memo2DisplayLines();

    // The exchange log: its menu, its window, and the recorder in front of CommPortDriver1.
    ExchangeLogKeeper &exchangeLog() { return *log_; }

signals:
    // An exchange is over and its results are in the controls.
    void exchangeFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Every signal of the controls, the shortcut and the timers to its handler, in one place.
    void connectControls();
    // The buttons that start an exchange; one runs at a time.
    std::array<QPushButton *, 5> startButtons() const;
    // A start button's click while an exchange runs: the button that started it stops it, the
    // others do nothing. True when the click is taken so.
    bool clickWhileRunning(QPushButton *button);
    QFileDialog &fileDialog(QFileDialog *&dialog, const char *name, QFileDialog::AcceptMode mode);
    void FormShow();
    void FormClose();
    void runShortCommand(std::uint8_t command);
    std::uint8_t passwordByte() const;
    void configurePortNames();
    void showOpenFailure(bool opened, const tarvel::PortOpenFailure &failure,
                         const QString &portText);
    tarvel::ExchangeContext exchangeContext();
    bool startExchange(QPushButton *starter, std::function<void()> work,
                       std::function<void()> done);
    QString stopText(const QPushButton *button) const;
    void fitButtonsToTexts();
    void showProgress(int step, int total);
    void showPhase(const QString &text);
    void showShortCommand(const tarvel::ShortCommandResult &result);
    void printLines(std::vector<tarvel::MarkedLine> lines);
    // The message box that refuses a print job, naming the character that cannot be printed.
    void refusePrint(const tarvel::UnprintableCharacter &found);
    void drainTick();
    void errorMessage(const QString &text);

    // Owned by the exchange running off the window's thread while one runs; by the window else.
    tarvel::PortHolder CommPortDriver1;
    std::string ProbeAnswer;
    std::string ReplyHex;

    std::unique_ptr<OperatorDialogs> dialogs_;
    QTimer *idleDrain_;
    ExchangeLogKeeper *log_;
    ExchangeRunner *runner_;
    tarvel::LineTimings timings_;
    // The button that started the running exchange; it stops it, and keeps the keyboard focus.
    QPushButton *stopButton_ = nullptr;
    QString restText_;         // its text at rest
    bool stopPending_ = false; // the operator asked for a stop once
    QElapsedTimer startedAt_;  // when the running exchange started
    bool shown_ = false;
};
