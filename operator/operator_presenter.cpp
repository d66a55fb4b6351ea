// The presenter's start and stop of an exchange, the window's opening and closing, the connect,
// the port search and the two queries. Printing and the sample file: presenter_printing.cpp.
#include "operator/operator_presenter.h"

#include "exchanges/connect_exchange.h"
#include "exchanges/port_search.h"
#include "link/command_frame.h"
#include "link/hex_text.h"
#include "link/network_port_name.h"
#include "link/port_choices.h"
#include "link/port_failure_text.h"
#include "link/result_codes.h"
#include "link/speed_text.h"
#include "operator/mnemonic.h"
#include "operator/operator_settings.h"
#include "operator/operator_texts.h"
#include "platform/shown_text.h"
#include "printing/utf8_text.h"

#include <memory>
#include <optional>

namespace tarvel {

namespace {

const char kSearchStopText[] = "Остановить поиск";
const char kPrintStopText[] = "Остановить печать";
const char kStopText[] = "Остановить";
const char kStopPendingText[] = "Остановка…";
// The progress bar's name for the status query that ends a connect or a search.
const char kStatusPhaseText[] = "Состояние ФР";

// The progress bar's name for the connect's probe.
std::string connectPhaseText(const std::string &port, const std::string &speed) {
    return "Подключение: " + port + ", " + speed;
}

constexpr Control kStartButtons[] = {Control::Button4, Control::Button12, Control::Button15,
                                     Control::Button2, Control::Button48};

} // namespace

OperatorPresenter::OperatorPresenter(OperatorView &view, OperatorSettings &settings)
    : view_(view), settings_(settings), log_(view, CommPortDriver1),
      runner_([&view](std::function<void()> call) { view.postToWindowThread(std::move(call)); }) {
    view_.setText(Control::Edit33, settings_.defaultPassword());
    startCaption_ = view_.text(Control::Caption);
    setLineTimings({});
}

OperatorPresenter::~OperatorPresenter() {
    runner_.stopAndWait();
    CommPortDriver1.Disconnect();
}

void OperatorPresenter::setLineTimings(const LineTimings &timings) {
    timings_ = timings;
    log_.port().setTimings(timings); // the port, and the log that names its time-out
    view_.setTimerInterval(timings.pollingMs);
}

// The texts a start button takes while its exchange runs, with the Alt+letter of its caption
// at rest where they hold that letter.
std::string OperatorPresenter::stopText(Control button) const {
    const std::string letter = mnemonicLetter(restTextOf(button));
    if (button == Control::Button12) return withMnemonic(kSearchStopText, letter);
    if (button == Control::Button48) return withMnemonic(kPrintStopText, letter);
    return withMnemonic(kStopText, letter);
}

std::string OperatorPresenter::restTextOf(Control button) const {
    return button == stopButton_ ? restText_ : view_.text(button);
}

std::string OperatorPresenter::stopPendingText(Control button) const {
    return withMnemonic(kStopPendingText, mnemonicLetter(restTextOf(button)));
}

std::vector<std::string> OperatorPresenter::buttonTexts(Control button) const {
    return {restTextOf(button), stopText(button), stopPendingText(button)};
}

void OperatorPresenter::requestStop(bool byClick) {
    if (!runner_.running() || stopButton_ == Control::None) return;
    // The second click of a double-click that started the exchange is no stop.
    if (byClick && std::chrono::steady_clock::now() - startedAt_ <
                       std::chrono::milliseconds(view_.doubleClickIntervalMs()))
        return;
    // A print job's first stop lets the line being printed finish; a second one stops at once.
    if (stopButton_ == Control::Button48 && !stopPending_)
        runner_.requestStopAfterLine();
    else
        runner_.requestStop();
    stopPending_ = true;
    view_.setText(stopButton_, stopPendingText(stopButton_));
}

bool OperatorPresenter::clickWhileRunning(Control button) {
    if (!runner_.running()) return false;
    if (button == stopButton_) requestStop(true);
    return true;
}

void OperatorPresenter::FormShow() {
    settings_.ensureExists();
    if (auto problem = settings_.readProblem()) errorMessage(*problem);
    view_.setText(Control::ComboBox1, settings_.port().value_or(view_.text(Control::ComboBox1)));
    view_.setText(Control::ComboBox2, settings_.speed().value_or(view_.text(Control::ComboBox2)));
}

void OperatorPresenter::FormClose() {
    // An exchange still running is stopped first; every wait wakes at once.
    runner_.stopAndWait();
    CommPortDriver1.Disconnect();
    // The store's error is shown, but the window still closes: a store that stays unwritable
    // must not keep the operator from ever closing the tool.
    if (auto error =
            settings_.store(view_.text(Control::ComboBox1), view_.text(Control::ComboBox2)))
        errorMessage(*error);
}

void OperatorPresenter::ComboBox1Change() {
    view_.setText(Control::StatusPanel0, view_.text(Control::ComboBox1));
    view_.setText(Control::StatusPanel1, "");
}

void OperatorPresenter::errorMessage(const std::string &text) {
    view_.message(kApplicationTitle, text, OperatorView::Icon::Error);
}

// The port names of this machine and the operator's own mapping, read afresh for each exchange.
void OperatorPresenter::configurePortNames() {
    PortNameContext names = portNameContextFromEnvironment();
    names.mapping = settings_.portMapping();
    names.networkTimeoutMs = settings_.networkTimeoutMs();
    CommPortDriver1.setPortNameContext(std::move(names));
}

// Panel 1's tooltip says why the last port tried did not open; when it did, it is empty, or
// says what the port's notice says (a tcp:// port, whose speed only the server sets).
void OperatorPresenter::showOpenFailure(bool opened, const PortOpenFailure &failure,
                                        const std::string &portText) {
    if (opened && failure.notice.empty()) {
        view_.setToolTip(Control::StatusPanel1, "");
        return;
    }
    view_.setToolTip(Control::StatusPanel1,
                     portFailureText(failure, portText, CommPortDriver1.baudRateValue()));
}

ExchangeContext
OperatorPresenter::exchangeContext(std::function<void(const ExchangeProgress &)> next) {
    ExchangeContext context;
    context.timings = timings_;
    context.stop = &runner_.stopSignal();
    context.stopAfterLine = &runner_.stopAfterLine();
    context.onProgress =
        log_.headings([this, next = std::move(next)](const ExchangeProgress &progress) {
            if (progress.kind == ExchangeProgress::Kind::Waiting) {
                runner_.post([this, seconds = progress.step] { showWaiting(seconds); });
                return;
            }
            if (next) next(progress);
        });
    return context;
}

// One exchange at a time: the buttons that start one are disabled while it runs, except the one
// that started it, which stops it and keeps the keyboard focus (a disabled focused button would
// throw the focus into a text box, where typing would change what the operator did not mean to);
// the idle drain rests, since the exchange reads the port itself.
bool OperatorPresenter::startExchange(Control starter, std::function<void()> work,
                                      std::function<void()> done) {
    if (runner_.running()) return false;
    view_.stopTimer();
    restText_ = view_.text(starter);
    view_.setText(starter, stopText(starter));
    view_.setFocus(starter);
    for (Control button : kStartButtons)
        view_.setEnabled(button, button == starter);
    stopButton_ = starter;
    stopPending_ = false;
    if (CommPortDriver1.Connected()) lossLogged_ = false;
    startedAt_ = std::chrono::steady_clock::now();
    runner_.start(std::move(work), [this, done = std::move(done)] {
        for (Control button : kStartButtons)
            view_.setEnabled(button, true);
        const Control starter = stopButton_;
        view_.setText(starter, restText_);
        stopButton_ = Control::None;
        view_.hideProgress();
        progressText_.clear();
        log_.exchangeEnded();
        done();
        // The focus goes back to the button that started the exchange, unless the operator has
        // since moved it elsewhere.
        const Control focus = view_.focus();
        if (focus == Control::None || focus == starter) view_.setFocus(starter);
        if (CommPortDriver1.Connected()) view_.startTimer();
        view_.exchangeFinished();
    });
    return true;
}

void OperatorPresenter::showProgress(int step, int total) {
    progressValue_ = step;
    progressMaximum_ = total;
    progressText_ = std::to_string(step) + " из " + std::to_string(total);
    view_.showProgress(step, total, progressText_);
}

// A phase of an exchange that is no numbered step: the bar stands full with the phase's name.
void OperatorPresenter::showPhase(const std::string &text) {
    progressValue_ = progressMaximum_ = 1;
    progressText_ = text;
    view_.showProgress(1, 1, text);
}

// The register has said nothing for `seconds`: the bar says the exchange waits for it, so the
// last line's "00-Ошибок нет" and count do not look like a register at work.
void OperatorPresenter::showWaiting(int seconds) {
    if (!runner_.running()) return;
    const std::string time = std::to_string(seconds) + " с";
    if (progressText_.empty())
        view_.showProgress(1, 1, "Ждём ответа ФР: " + time); // a query shows no bar of its own
    else
        view_.showProgress(progressValue_, progressMaximum_,
                           progressText_ + " — ждём ответа ФР: " + time);
}

void OperatorPresenter::idleTick() {
    if (runner_.running()) return;
    if (!CommPortDriver1.Connected()) {
        view_.stopTimer();
        return;
    }
    log_.recordDrain(CommPortDriver1.drainIdle());
    if (!CommPortDriver1.Connected()) showLinkLost(true);
}

// The open port closed by itself (a device pulled out, a server that ended the connection): said
// at once in panel 1, its tooltip and the log, and the caption no longer names a model that is
// not there. The next query then finds the port closed.
void OperatorPresenter::showLinkLost(bool idle) {
    view_.stopTimer();
    const LinkLoss loss = CommPortDriver1.linkLoss();
    if (loss.kind == LinkLoss::Kind::None) return;
    const PortFailureWords words = linkLossWords(loss, CommPortDriver1.portName());
    view_.setText(Control::StatusPanel1, "Нет связи");
    view_.setToolTip(Control::StatusPanel1, words.sentence);
    view_.setText(Control::Caption, startCaption_);
    if (lossLogged_) return;
    lossLogged_ = true;
    const std::string system =
        loss.systemText.empty() ? std::string() : " (" + loss.systemText + ")";
    log_.log().recordNote(platform::escapeControls("порт закрыт: " + words.brief + system), idle);
}

void OperatorPresenter::Zapros(const std::string &answer) {
    ProbeAnswer = answer;
}

void OperatorPresenter::Otwet(const std::string &reply) {
    view_.setText(Control::Memo1, "");
    ReplyHex = reply;
}

void OperatorPresenter::Oshibka() {
    view_.setText(Control::StatusPanel1, resultCodeReport(ReplyHex));
}

// The result of a status or mode query into the answer memo, panel 1 and the caption.
void OperatorPresenter::showShortCommand(const ShortCommandResult &result) {
    view_.setText(Control::Memo1, "");
    Zapros(result.probeAnswer);
    // The operator's own stop is not a register fault: no "Нет данных от ФР" for it.
    if (result.stopped) {
        view_.setText(Control::StatusPanel1, kExchangeStoppedText);
        return;
    }
    if (!result.ran) {
        if (!CommPortDriver1.Connected()) showLinkLost(false);
        return;
    }
    Otwet(result.replyHex);
    Oshibka();
    // A mode reply holds the mode where a result code would stand: panel 1 names the mode.
    if (result.mode) view_.setText(Control::StatusPanel1, result.resultReport);
    std::string memo;
    for (std::size_t i = 0; i < result.memoLines.size(); ++i)
        memo += (i ? "\n" : "") + result.memoLines[i];
    view_.setText(Control::Memo1, memo);
    if (result.caption) view_.setText(Control::Caption, *result.caption);
    if (!CommPortDriver1.Connected()) {
        // Panel 1 keeps the result of the reply that the loss cut short.
        const std::string result = view_.text(Control::StatusPanel1);
        showLinkLost(false);
        view_.setText(Control::StatusPanel1, result);
    }
}

void OperatorPresenter::Button4Click() {
    if (clickWhileRunning(Control::Button4)) return;
    view_.setText(Control::StatusPanel1, "");
    if (CommPortDriver1.Connected()) CommPortDriver1.Disconnect();
    const std::string portText = view_.text(Control::ComboBox1);
    const std::string speedText = view_.text(Control::ComboBox2);
    const std::optional<std::uint32_t> speed = lineSpeedFromText(speedText);
    if (!speed) {
        errorMessage("'" + speedText + "' is not a valid integer value.");
        return;
    }
    const ConnectRequest request{portText, *speed, speedText, passwordByte()};
    configurePortNames();
    view_.setText(Control::StatusPanel0, portText);
    view_.setText(Control::StatusPanel1, "Нет связи");
    showPhase(connectPhaseText(portText, speedText));
    // Each step's text stands while the next one waits: the register answered the probe, and
    // its status is being asked.
    ExchangeContext context = exchangeContext([this, speedText](const ExchangeProgress &progress) {
        if (progress.kind != ExchangeProgress::Kind::Status) return;
        runner_.post([this, speedText] {
            view_.setText(Control::StatusPanel1, "ФР готов к работе.Скорость - " + speedText);
            showPhase(kStatusPhaseText);
        });
    });
    auto result = std::make_shared<ConnectResult>();
    startExchange(
        Control::Button4,
        [this, request, result, context] { *result = runConnect(log_.port(), request, context); },
        [this, result, portText] {
            showOpenFailure(result->opened, result->openFailure, portText);
            Zapros(result->probeAnswer);
            if (result->stopped && !result->status) {
                view_.setText(Control::StatusPanel1, kExchangeStoppedText);
                return;
            }
            view_.setText(Control::StatusPanel1, result->panel1);
            if (result->status) showShortCommand(*result->status);
            if (!result->status && result->opened && !CommPortDriver1.Connected())
                showLinkLost(false);
        });
}

void OperatorPresenter::Button12Click() {
    if (clickWhileRunning(Control::Button12)) return;
    view_.setText(Control::StatusPanel1, "Нет связи.СОМ порт отключен.");
    if (CommPortDriver1.Connected()) CommPortDriver1.Disconnect();
    ProbeAnswer.clear();
    configurePortNames();
    const std::string portBefore = view_.text(Control::ComboBox1);
    const std::string speedBefore = view_.text(Control::ComboBox2);
    // The search goes through the local ports only; a typed network address is kept in the
    // box's list, so the operator picks it again after the box went from port to port.
    std::string searchNote;
    if (isNetworkPortName(portBefore)) {
        view_.addChoice(Control::ComboBox1, portBefore);
        searchNote = "Сетевые порты не ищутся: поиск проходит " +
                     std::string(kPortChoices.front()) + "–" + std::string(kPortChoices.back()) +
                     ". Адрес " + platform::escapeControls(portBefore) + " остался в списке порта.";
        view_.setToolTip(Control::StatusPanel1, searchNote);
        log_.log().recordNote(searchNote, true);
    }
    const std::uint8_t password = passwordByte();
    view_.setEnabled(Control::ComboBox1, false);
    view_.setEnabled(Control::ComboBox2, false);
    showProgress(0, kSearchSteps);

    // The boxes follow the search, as the operator watches it go from port to port.
    ExchangeContext context = exchangeContext([this](const ExchangeProgress &progress) {
        // Found ready: said at once, while its status is asked.
        if (progress.kind == ExchangeProgress::Kind::SearchStatus)
            runner_.post([this, progress] {
                view_.setText(Control::StatusPanel0, progress.port);
                view_.setText(Control::StatusPanel1, "ФР готов.Скорость - " + progress.speed);
                showPhase(kStatusPhaseText);
            });
        if (progress.kind != ExchangeProgress::Kind::SearchStep) return;
        runner_.post([this, progress] {
            view_.showChoice(Control::ComboBox1, progress.port);
            view_.showChoice(Control::ComboBox2, progress.speed);
            showProgress(progress.step, progress.total);
        });
    });
    auto result = std::make_shared<PortSearchResult>();
    startExchange(
        Control::Button12,
        [this, password, result, context] {
            *result = runPortSearch(log_.port(), password, context);
        },
        [this, result, portBefore, speedBefore, searchNote] {
            // The log's last line says the search did not run to its end.
            if (result->stopped) log_.log().recordNote("Поиск ФР остановлен", false);
            view_.setEnabled(Control::ComboBox1, true);
            view_.setEnabled(Control::ComboBox2, true);
            // Stopped before anything answered: the boxes go back to where the search started.
            if (result->stopped && !result->found) {
                view_.setText(Control::ComboBox1, portBefore);
                view_.setText(Control::ComboBox2, speedBefore);
                view_.setText(Control::StatusPanel1, result->panel1);
                return;
            }
            if (!result->port.empty()) {
                view_.showChoice(Control::ComboBox1, result->port);
                view_.showChoice(Control::ComboBox2, result->speed);
            }
            showOpenFailure(result->lastOpened, result->lastOpenFailure,
                            view_.text(Control::ComboBox1));
            if (!searchNote.empty()) view_.setToolTip(Control::StatusPanel1, searchNote);
            Zapros(result->probeAnswer);
            if (!result->found) return; // panel 1 already says so, panel 0 stays as it was
            // Found: also when a stop cut its closing status query short, the boxes keep the port
            // and speed found and the port stays open; panel 1 then says both.
            view_.setText(Control::StatusPanel0, result->panel0);
            view_.setText(Control::StatusPanel1, result->panel1);
            if (result->status) showShortCommand(*result->status);
        });
}

std::uint8_t OperatorPresenter::passwordByte() const {
    return tarvel::passwordByte(utf8ToCp1251(view_.text(Control::Edit33)));
}

// The status and mode queries: the password is read once, as the exchange starts; the memo is
// cleared at once and then shows the answer.
void OperatorPresenter::runShortCommand(std::uint8_t command) {
    if (runner_.running()) return;
    const std::uint8_t password = passwordByte();
    view_.setText(Control::Memo1, "");
    auto result = std::make_shared<ShortCommandResult>();
    const Control starter = command == kStatusCommand ? Control::Button15 : Control::Button2;
    startExchange(
        starter,
        [this, command, password, result, context = exchangeContext()] {
            *result = command == kStatusCommand ? runStatusQuery(log_.port(), password, context)
                                                : runModeQuery(log_.port(), password, context);
        },
        [this, result] { showShortCommand(*result); });
}

void OperatorPresenter::Zapros_sostoyanie() {
    runShortCommand(kStatusCommand);
}

void OperatorPresenter::Button15Click() {
    if (clickWhileRunning(Control::Button15)) return;
    if (refusedOnClosedPort()) return;
    Zapros_sostoyanie();
}

void OperatorPresenter::Button2Click() {
    if (clickWhileRunning(Control::Button2)) return;
    if (refusedOnClosedPort()) return;
    runShortCommand(kModeCommand);
}

// The port closed under the window since the connect (a device pulled out and plugged in again,
// a server that ended the connection): a query or a print would only meet the closed port and
// blame the register. It says so instead, and asks for a connect; the tooltip keeps why.
bool OperatorPresenter::refusedOnClosedPort() {
    if (CommPortDriver1.Connected() || CommPortDriver1.linkLoss().kind == LinkLoss::Kind::None)
        return false;
    showLinkLost(false);
    view_.setText(Control::StatusPanel1, kPortClosedText);
    return true;
}

} // namespace tarvel
