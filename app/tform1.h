// The main window: three tabs (connect, status, printing), the status bar and the sample-receipt
// menu. Its handlers read the controls, run one exchange through the protocol code and put the
// results back into the controls.
#pragma once

#include "exchanges/exchange_context.h"
#include "exchanges/short_command.h"
#include "link/comm_port_driver.h"
#include "printing/line_markup.h"
#include "printing/print_text.h"

#include <QElapsedTimer>
#include <QFileDialog>
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/operator_dialogs.h"
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class ExchangeRunner;
class QTabWidget;
class QTimer;
class QAction;
class ExchangeLogKeeper;

// The title of the application: the task bar's text and the caption of its message boxes.
extern const QString kApplicationTitle;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(std::unique_ptr<OperatorDialogs> dialogs = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;
    TForm1(const TForm1 &) = delete;
    TForm1 &operator=(const TForm1 &) = delete;

    // Controls under their designer names, for the handlers and for tests.
    QTabWidget *PageControl1;
    QWidget *TabSheet3, *TabSheet4, *TabSheet11;
    QLabel *Label42, *Label43, *Label34;
    QComboBox *ComboBox1, *ComboBox2;
    QLineEdit *Edit33;
    QPushButton *Button4, *Button12, *Button15, *Button2, *Button48;
    QPlainTextEdit *Memo1, *Memo2;
    QLabel *StatusPanel0, *StatusPanel1; // the two panels of StatusBar1
    QMenu *N1;
    QAction *N2, *N3;
    QFileDialog *OpenDialog1 = nullptr, *SaveDialog1 = nullptr; // built on first use

    QProgressBar *progress_; // in the status bar while a search or a print job runs

    // Owned by the exchange running off the window's thread while one runs; by the window else.
    tarvel::TCommPortDriver CommPortDriver1;
    std::string ProbeAnswer;
    std::string ReplyHex;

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
    void Zapros(const std::string &probeAnswer);
    void Otwet(const std::string &replyHex);
    void Oshibka();
    // One line printed in one style, as a print job of its own.
    void Print_srift_prostoj(const std::string &line);
    void Print_srift_gyrny(const std::string &line);
    void Print_srift_dwojnoj(const std::string &line);
    void Print_kkm_s_fp(const std::string &line);

    // The memo's lines as it shows them: a wrapped line counts as its display lines.
    QStringList memo2DisplayLines();

    // The exchange log: its menu, its window, and the recorder in front of CommPortDriver1.
    ExchangeLogKeeper &exchangeJournal() { return *journal_; }

signals:
    // An exchange is over and its results are in the controls.
    void exchangeFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The form: controls, texts, geometry and tab order (tform1_form.cpp).
    void setupUi();
    void buildConnectTab();
    void buildStatusTab();
    void buildPrintTab();
    void buildMenu();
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

    std::unique_ptr<OperatorDialogs> dialogs_;
    QTimer *idleDrain_;
    ExchangeLogKeeper *journal_;
    ExchangeRunner *runner_;
    tarvel::LineTimings timings_;
    // The button that started the running exchange; it stops it, and keeps the focus.
    QPushButton *stopButton_ = nullptr;
    QString restText_;         // its text at rest
    bool stopPending_ = false; // the operator asked for a stop once
    QElapsedTimer startedAt_;  // when the running exchange started
    bool shown_ = false;
};
