// The operator presenter: everything the main window decides, in plain C++. Its handlers read
// the controls through the view, run one exchange off the window's thread and put the results
// back into the controls; the view (the Qt window, or a native one) only shows and reports.
#pragma once

#include "exchanges/exchange_context.h"
#include "exchanges/short_command.h"
#include "link/port_holder.h"
#include "operator/exchange_runner.h"
#include "operator/log_keeper.h"
#include "operator/operator_view.h"
#include "printing/line_markup.h"
#include "printing/print_text.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tarvel {

class OperatorSettings;

class OperatorPresenter {
public:
    // Fills the password field; `view` and `settings` outlive the presenter.
    OperatorPresenter(OperatorView &view, OperatorSettings &settings);
    // Stops a running exchange (its end is still shown) and closes the port.
    ~OperatorPresenter();
    OperatorPresenter(const OperatorPresenter &) = delete;
    OperatorPresenter &operator=(const OperatorPresenter &) = delete;

    // The port and the two shared texts, to look at; the exchanges own them while they run.
    const PortHolder &commPortDriver() const { return CommPortDriver1; }
    const std::string &probeAnswer() const { return ProbeAnswer; }
    const std::string &replyHex() const { return ReplyHex; }

    // The line timings of the port and the exchanges; tests shorten them.
    void setLineTimings(const LineTimings &timings);
    bool exchangeRunning() const { return runner_.running(); }
    // The stop an operator asks for with the running exchange's button or Esc: the first asks
    // (a print job ends after its line), the next stops at once. `byClick`: a click on the
    // button, which is ignored within a double-click's time of the start.
    void requestStop(bool byClick);
    // Every text `button` can show, at rest and while an exchange runs.
    std::vector<std::string> buttonTexts(Control button) const;

    // The window is shown for the first time; it is closing.
    void FormShow();
    void FormClose();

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
    // The operator changed the port box's text.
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

    // The view's timer: whatever arrives between exchanges is thrown away.
    void idleTick();

    // The exchange log: the recorder in front of CommPortDriver1, the trace file, its save.
    LogKeeper &exchangeLog() { return log_; }

private:
    void errorMessage(const std::string &text);
    // A start button's click while an exchange runs: the button that started it stops it, the
    // others do nothing. True when the click is taken so.
    bool clickWhileRunning(Control button);
    std::string stopText(Control button) const;
    std::string stopPendingText(Control button) const;
    // The button's caption at rest, also while it shows a stop text.
    std::string restTextOf(Control button) const;
    void runShortCommand(std::uint8_t command);
    std::uint8_t passwordByte() const;
    void configurePortNames();
    void showOpenFailure(bool opened, const PortOpenFailure &failure, const std::string &portText);
    // The open port closed by itself; `idle`: found by the idle drain, between exchanges.
    void showLinkLost(bool idle);
    // True, with panel 1 saying so, when the port closed under the window since the connect.
    bool refusedOnClosedPort();
    // The context of an exchange: its timings, its stop, and its progress to the log's headings,
    // to the bar's "waiting for the register", then to `next` (on the exchange's thread).
    ExchangeContext exchangeContext(std::function<void(const ExchangeProgress &)> next = nullptr);
    bool startExchange(Control starter, std::function<void()> work, std::function<void()> done);
    void showProgress(int step, int total);
    void showPhase(const std::string &text);
    void showWaiting(int seconds);
    void showShortCommand(const ShortCommandResult &result);
    void printLines(std::vector<MarkedLine> lines);
    // The message box that refuses a print job, naming the character that cannot be printed.
    void refusePrint(const UnprintableCharacter &found);
    // Selects in the sample memo the character a refusal names (text lines as typed).
    void showInMemo(const UnprintableCharacter &found);

    OperatorView &view_;
    OperatorSettings &settings_;

    // Owned by the exchange running off the window's thread while one runs; by the window else.
    PortHolder CommPortDriver1;
    std::string ProbeAnswer;
    std::string ReplyHex;

    LogKeeper log_;
    ExchangeRunner runner_;
    LineTimings timings_;
    // The button that started the running exchange; it stops it, and keeps the keyboard focus.
    Control stopButton_ = Control::None;
    std::string restText_; // its text at rest
    // What the progress bar shows now, for the waiting text to add to.
    int progressValue_ = 0, progressMaximum_ = 0;
    std::string progressText_;
    bool stopPending_ = false;                        // the operator asked for a stop once
    std::chrono::steady_clock::time_point startedAt_; // when the running exchange started
    std::string startCaption_;                        // the caption before any model was named
    bool lossLogged_ = false; // the port's loss is in the exchange log already
};

} // namespace tarvel
