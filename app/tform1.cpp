// The main window's handlers: each reads the controls, starts one exchange off the window's
// thread and puts its results into the controls when it is over. The controls are built in
// tform1_form.cpp; they are connected to the handlers here, in connectControls().
#include "app/tform1.h"

#include "app/display_lines.h"
#include "app/exchange_runner.h"
#include "app/file_name_dialog.h"
#include "app/log/exchange_log_keeper.h"
#include "app/operator_change.h"
#include "app/operator_dialogs.h"
#include "app/port_failure_text.h"
#include "app/port_tooltips.h"
#include "app/settings_store.h"
#include "exchanges/connect_exchange.h"
#include "exchanges/port_search.h"
#include "exchanges/print_job.h"
#include "exchanges/short_command.h"
#include "link/command_frame.h"
#include "link/hex_text.h"
#include "link/result_codes.h"
#include "link/speed_text.h"
#include "printing/cp1251.h"
#include "printing/line_markup.h"
#include "printing/print_text.h"
#include "printing/sample_file.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTextDocument>
#include <QTimer>

#include <optional>

namespace {

const QString kSearchStopText = QStringLiteral("Остановить поиск");
const QString kPrintStopText = QStringLiteral("Остановить печать");
const QString kStopText = QStringLiteral("Остановить");
const QString kStopPendingText = QStringLiteral("Остановка…");
const QString kExchangeStopped = QString::fromUtf8(tarvel::kExchangeStoppedText);

std::string toCp1251(const QString &text) {
    return tarvel::unicodeToCp1251(text.toStdU16String());
}

QString fromCp1251(const std::string &bytes) {
    return QString::fromStdU16String(tarvel::cp1251ToUnicode(bytes));
}

// Shows the port or speed the search names in its box: the list's item of that text, so the
// box's selection follows too; the text alone when the list has no such item.
void showChoice(QComboBox *box, const std::string &text) {
    const QString shown = QString::fromStdString(text);
    const int index = box->findText(shown);
    if (index >= 0)
        box->setCurrentIndex(index);
    else
        box->setEditText(shown);
}

} // namespace

TForm1::TForm1(std::unique_ptr<OperatorDialogs> dialogs, QWidget *parent)
    : QMainWindow(parent), dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()) {
    setupUi(this);
    Edit33->setText(SettingsStore::defaultPassword());
    log_ = new ExchangeLogKeeper(*this, CommPortDriver1, *dialogs_);
    runner_ = new ExchangeRunner(this);
    idleDrain_ = new QTimer(this);
    connectControls();
    setLineTimings({});
}

void TForm1::connectControls() {
    PortToolTips::attach(ComboBox1);
    // Only the operator's change of the text counts; the program's own settings do not.
    new OperatorChangeWatch(ComboBox1, [this] { ComboBox1Change(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
    connect(Button15, &QPushButton::clicked, this, [this] { Button15Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button48, &QPushButton::clicked, this, [this] { Button48Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    // Esc stops the running exchange as its button does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { requestStop(false); });
    connect(runner_, &ExchangeRunner::finished, this, &TForm1::exchangeFinished);
    connect(idleDrain_, &QTimer::timeout, this, [this] { drainTick(); });
}

TForm1::~TForm1() {
    runner_->stopAndWait();
    CommPortDriver1.Disconnect();
}

void TForm1::setLineTimings(const tarvel::LineTimings &timings) {
    timings_ = timings;
    log_->port().setTimings(timings); // the port, and the log that names its time-out
    idleDrain_->setInterval(timings.pollingMs);
}

// The texts a start button takes while its exchange runs.
QString TForm1::stopText(const QPushButton *button) const {
    if (button == Button12) return kSearchStopText;
    if (button == Button48) return kPrintStopText;
    return kStopText;
}

QStringList TForm1::buttonTexts(const QPushButton *button) const {
    const QString rest = button == stopButton_ ? restText_ : button->text();
    return {rest, stopText(button), kStopPendingText};
}

std::array<QPushButton *, 5> TForm1::startButtons() const {
    return {Button4, Button12, Button15, Button2, Button48};
}

// A button that is too narrow for one of its texts grows about its centre, staying on its page;
// the controls around it stay where they are.
void TForm1::fitButtonsToTexts() {
    for (QPushButton *button : startButtons()) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = button->rect();
        const QRect contents =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        const int margins = button->width() - contents.width();
        const QFontMetrics metrics(button->font());
        int wanted = button->width();
        for (const QString &text : buttonTexts(button))
            wanted = std::max(wanted, metrics.horizontalAdvance(text) + margins + 4);
        if (wanted == button->width()) continue;
        QRect geometry = button->geometry();
        const int parentWidth = button->parentWidget()->width();
        wanted = std::min(wanted, parentWidth);
        int left = geometry.center().x() - wanted / 2;
        left = std::clamp(left, 0, std::max(0, parentWidth - wanted));
        button->setGeometry(left, geometry.top(), wanted, geometry.height());
    }
}

void TForm1::requestStop(bool byClick) {
    if (!runner_->running() || !stopButton_) return;
    // The second click of a double-click that started the exchange is no stop.
    if (byClick && startedAt_.isValid() &&
        startedAt_.elapsed() < QApplication::doubleClickInterval())
        return;
    // A print job's first stop lets the line being printed finish; a second one stops at once.
    if (stopButton_ == Button48 && !stopPending_)
        runner_->requestStopAfterLine();
    else
        runner_->requestStop();
    stopPending_ = true;
    stopButton_->setText(kStopPendingText);
}

bool TForm1::clickWhileRunning(QPushButton *button) {
    if (!runner_->running()) return false;
    if (button == stopButton_) requestStop(true);
    return true;
}

void TForm1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
    fitButtonsToTexts(); // the pages have their final size and the buttons their font now
    if (QScreen *s = screen()) move(s->availableGeometry().center() - rect().center());
    FormShow();
}

void TForm1::closeEvent(QCloseEvent *event) {
    // An exchange still running is stopped first; every wait wakes at once.
    runner_->stopAndWait();
    FormClose();
    event->accept();
}

void TForm1::FormShow() {
    SettingsStore::ensureExists();
    if (auto problem = SettingsStore::readProblem()) errorMessage(*problem);
    ComboBox1->setEditText(SettingsStore::port().value_or(ComboBox1->currentText()));
    ComboBox2->setEditText(SettingsStore::speed().value_or(ComboBox2->currentText()));
}

void TForm1::FormClose() {
    CommPortDriver1.Disconnect();
    // The store's error is shown, but the window still closes: a store that stays unwritable
    // must not keep the operator from ever closing the tool.
    if (auto error = SettingsStore::store(ComboBox1->currentText(), ComboBox2->currentText()))
        errorMessage(*error);
}

void TForm1::ComboBox1Change() {
    StatusPanel0->setText(ComboBox1->currentText());
    StatusPanel1->clear();
}

void TForm1::errorMessage(const QString &text) {
    dialogs_->message(this, QApplication::applicationName(), text, OperatorDialogs::Icon::Error);
}

// The port names of this machine and the operator's own mapping, read afresh for each exchange.
void TForm1::configurePortNames() {
    tarvel::PortNameContext names = tarvel::portNameContextFromEnvironment();
    names.mapping = SettingsStore::portMapping();
    names.networkTimeoutMs = SettingsStore::networkTimeoutMs();
    CommPortDriver1.setPortNameContext(std::move(names));
}

// Panel 1's tooltip says why the last port tried did not open; when it did, it is empty, or
// says what the port's notice says (a tcp:// port, whose speed only the server sets).
void TForm1::showOpenFailure(bool opened, const tarvel::PortOpenFailure &failure,
                             const QString &portText) {
    if (opened && failure.notice.empty()) {
        StatusPanel1->setToolTip({});
        return;
    }
    // A tooltip renders what looks like markup; a port name typed with markup is escaped so it
    // shows as typed. Plain sentences stay plain for screen readers.
    const QString text = portFailureText(failure, portText, CommPortDriver1.baudRateValue());
    StatusPanel1->setToolTip(Qt::mightBeRichText(text)
                                 ? QStringLiteral("<p>") + text.toHtmlEscaped() +
                                       QStringLiteral("</p>")
                                 : text);
}

tarvel::ExchangeContext TForm1::exchangeContext() {
    tarvel::ExchangeContext context;
    context.timings = timings_;
    context.stop = &runner_->stopSignal();
    context.stopAfterLine = &runner_->stopAfterLine();
    context.onProgress = log_->headings();
    return context;
}

// One exchange at a time: the buttons that start one are disabled while it runs, except the one
// that started it, which stops it and keeps the keyboard focus (a disabled focused button would
// throw the focus into a text box, where typing would change what the operator did not mean to);
// the idle drain rests, since the exchange reads the port itself.
bool TForm1::startExchange(QPushButton *starter, std::function<void()> work,
                           std::function<void()> done) {
    if (runner_->running()) return false;
    idleDrain_->stop();
    restText_ = starter->text();
    starter->setText(stopText(starter));
    starter->setFocus(Qt::OtherFocusReason);
    for (QPushButton *button : startButtons())
        button->setEnabled(button == starter);
    stopButton_ = starter;
    stopPending_ = false;
    startedAt_.start();
    runner_->start(std::move(work), [this, done = std::move(done)] {
        for (QPushButton *button : startButtons())
            button->setEnabled(true);
        QPushButton *starter = stopButton_;
        starter->setText(restText_);
        stopButton_ = nullptr;
        SearchProgress->hide();
        log_->exchangeEnded();
        done();
        // The focus goes back to the button that started the exchange, unless the operator has
        // since moved it elsewhere.
        QWidget *focus = focusWidget();
        if (!focus || focus == starter || !focus->isEnabled())
            starter->setFocus(Qt::OtherFocusReason);
        if (CommPortDriver1.Connected()) idleDrain_->start();
    });
    return true;
}

void TForm1::showProgress(int step, int total) {
    SearchProgress->setRange(0, total);
    SearchProgress->setValue(step);
    SearchProgress->setFormat(QStringLiteral("%1 из %2").arg(step).arg(total));
    SearchProgress->show();
}

// A phase of an exchange that is no numbered step: the bar stands full with the phase's name.
void TForm1::showPhase(const QString &text) {
    SearchProgress->setRange(0, 1);
    SearchProgress->setValue(1);
    SearchProgress->setFormat(text);
    SearchProgress->show();
}

// The idle drain's tick: whatever arrives between exchanges is thrown away.
void TForm1::drainTick() {
    if (runner_->running()) return;
    if (!CommPortDriver1.Connected()) {
        idleDrain_->stop();
        return;
    }
    log_->recordDrain(CommPortDriver1.drainIdle());
}

void TForm1::Zapros(const std::string &answer) {
    ProbeAnswer = answer;
}

void TForm1::Otwet(const std::string &reply) {
    Memo1->clear();
    ReplyHex = reply;
}

void TForm1::Oshibka() {
    StatusPanel1->setText(QString::fromStdString(tarvel::resultCodeReport(ReplyHex)));
}

// The result of a status or mode query into the answer memo, panel 1 and the caption.
void TForm1::showShortCommand(const tarvel::ShortCommandResult &result) {
    Memo1->clear();
    Zapros(result.probeAnswer);
    // The operator's own stop is not a register fault: no "Нет данных от ФР" for it.
    if (result.stopped) {
        StatusPanel1->setText(kExchangeStopped);
        return;
    }
    if (!result.ran) return;
    Otwet(result.replyHex);
    Oshibka();
    QStringList lines;
    for (const std::string &line : result.memoLines)
        lines << QString::fromStdString(line);
    Memo1->setPlainText(lines.join('\n'));
    if (result.caption) setWindowTitle(QString::fromStdString(*result.caption));
}

void TForm1::Button4Click() {
    if (clickWhileRunning(Button4)) return;
    StatusPanel1->clear();
    if (CommPortDriver1.Connected()) CommPortDriver1.Disconnect();
    const QString portText = ComboBox1->currentText();
    const QString speedText = ComboBox2->currentText();
    const std::optional<std::uint32_t> speed = tarvel::lineSpeedFromText(speedText.toStdString());
    if (!speed) {
        errorMessage(QStringLiteral("'%1' is not a valid integer value.").arg(speedText));
        return;
    }
    const tarvel::ConnectRequest request{portText.toStdString(), *speed, speedText.toStdString(),
                                         passwordByte()};
    configurePortNames();
    StatusPanel0->setText(portText);
    StatusPanel1->setText(QStringLiteral("Нет связи"));
    auto result = std::make_shared<tarvel::ConnectResult>();
    startExchange(
        Button4,
        [this, request, result, context = exchangeContext()] {
            *result = tarvel::runConnect(log_->port(), request, context);
        },
        [this, result, portText] {
            showOpenFailure(result->opened, result->openFailure, portText);
            Zapros(result->probeAnswer);
            if (result->stopped && !result->status) {
                StatusPanel1->setText(kExchangeStopped);
                return;
            }
            StatusPanel1->setText(QString::fromStdString(result->panel1));
            if (result->status) showShortCommand(*result->status);
        });
}

void TForm1::Button12Click() {
    if (clickWhileRunning(Button12)) return;
    StatusPanel1->setText(QStringLiteral("Нет связи.СОМ порт отключен."));
    if (CommPortDriver1.Connected()) CommPortDriver1.Disconnect();
    ProbeAnswer.clear();
    configurePortNames();
    const QString portBefore = ComboBox1->currentText();
    const QString speedBefore = ComboBox2->currentText();
    const std::uint8_t password = passwordByte();
    ComboBox1->setEnabled(false);
    ComboBox2->setEnabled(false);
    showProgress(0, tarvel::kSearchSteps);

    tarvel::ExchangeContext context = exchangeContext();
    // The boxes follow the search, as the operator watches it go from port to port.
    context.onProgress = log_->headings([this](const tarvel::ExchangeProgress &progress) {
        if (progress.kind == tarvel::ExchangeProgress::Kind::SearchStatus)
            runner_->post([this] { showPhase(QStringLiteral("Состояние ФР")); });
        if (progress.kind != tarvel::ExchangeProgress::Kind::SearchStep) return;
        runner_->post([this, progress] {
            showChoice(ComboBox1, progress.port);
            showChoice(ComboBox2, progress.speed);
            showProgress(progress.step, progress.total);
        });
    });
    auto result = std::make_shared<tarvel::PortSearchResult>();
    startExchange(
        Button12,
        [this, password, result, context] {
            *result = tarvel::runPortSearch(log_->port(), password, context);
        },
        [this, result, portBefore, speedBefore] {
            ComboBox1->setEnabled(true);
            ComboBox2->setEnabled(true);
            const QString panel1 = QString::fromStdString(result->panel1);
            if (result->stopped) {
                ComboBox1->setEditText(portBefore);
                ComboBox2->setEditText(speedBefore);
                StatusPanel1->setText(panel1);
                return;
            }
            if (!result->port.empty()) {
                showChoice(ComboBox1, result->port);
                showChoice(ComboBox2, result->speed);
            }
            showOpenFailure(result->lastOpened, result->lastOpenFailure, ComboBox1->currentText());
            Zapros(result->probeAnswer);
            if (!result->found) return; // panel 1 already says so, panel 0 stays as it was
            StatusPanel0->setText(QString::fromStdString(result->panel0));
            StatusPanel1->setText(panel1);
            if (result->status) showShortCommand(*result->status);
        });
}

std::uint8_t TForm1::passwordByte() const {
    return tarvel::passwordByte(toCp1251(Edit33->text()));
}

// The status and mode queries: the password is read once, as the exchange starts; the memo is
// cleared at once and then shows the answer.
void TForm1::runShortCommand(std::uint8_t command) {
    if (runner_->running()) return;
    const std::uint8_t password = passwordByte();
    Memo1->clear();
    auto result = std::make_shared<tarvel::ShortCommandResult>();
    QPushButton *starter = command == tarvel::kStatusCommand ? Button15 : Button2;
    startExchange(
        starter,
        [this, command, password, result, context = exchangeContext()] {
            *result = command == tarvel::kStatusCommand
                          ? tarvel::runStatusQuery(log_->port(), password, context)
                          : tarvel::runModeQuery(log_->port(), password, context);
        },
        [this, result] { showShortCommand(*result); });
}

void TForm1::Zapros_sostoyanie() {
    runShortCommand(tarvel::kStatusCommand);
}

void TForm1::Button15Click() {
    if (clickWhileRunning(Button15)) return;
    Zapros_sostoyanie();
}

void TForm1::Button2Click() {
    if (clickWhileRunning(Button2)) return;
    runShortCommand(tarvel::kModeCommand);
}

// The print job over marked lines; each line's answer goes to panel 1 as it comes.
void TForm1::printLines(std::vector<tarvel::MarkedLine> lines) {
    if (runner_->running()) return;
    // A control byte would be taken as part of the frame; refused before anything is sent.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool markupTaken = lines[i].style == tarvel::LineStyle::Bold ||
                                 lines[i].style == tarvel::LineStyle::Double;
        if (const auto found = tarvel::findUnprintableInLine(lines[i].text, static_cast<int>(i) + 1,
                                                             markupTaken ? 2 : 1)) {
            refusePrint(*found);
            return;
        }
    }
    const std::uint8_t password = passwordByte();
    const int total = static_cast<int>(lines.size());
    Memo2->setReadOnly(true);
    N2->setEnabled(false);
    showProgress(0, total);
    auto onLine = [this, total](int index, const tarvel::PrintedLine &line) {
        runner_->post([this, index, total, line] {
            showProgress(index + 1, total);
            Zapros(line.probeAnswer);
            if (!line.sent) return; // passed over without a word
            Otwet(line.replyHex);
            Oshibka();
        });
    };
    auto result = std::make_shared<tarvel::PrintJobResult>();
    startExchange(
        Button48,
        [this, lines = std::move(lines), password, onLine, result, context = exchangeContext()] {
            *result = tarvel::runPrintJob(log_->port(), lines, password, context, onLine);
        },
        [this, result, total] {
            Memo2->setReadOnly(false);
            N2->setEnabled(true);
            if (!result->stopped) return;
            // A stopped job must not look finished: panel 1 says how far it got.
            // Printed: the register answered the line's frame.
            const auto printed = std::count_if(
                result->lines.begin(), result->lines.end(),
                [](const tarvel::PrintedLine &line) { return !line.replyHex.empty(); });
            StatusPanel1->setText(QStringLiteral("Печать остановлена. Напечатано строк: %1 из %2.")
                                      .arg(printed)
                                      .arg(total));
        });
}

void TForm1::Print_srift_prostoj(const std::string &line) {
    printLines({{tarvel::LineStyle::Plain, line}});
}

void TForm1::Print_srift_gyrny(const std::string &line) {
    printLines({{tarvel::LineStyle::Bold, line}});
}

void TForm1::Print_srift_dwojnoj(const std::string &line) {
    printLines({{tarvel::LineStyle::Double, line}});
}

void TForm1::Print_kkm_s_fp(const std::string &line) {
    printLines({{tarvel::LineStyle::FiscalSign, line}});
}

QStringList TForm1::memo2DisplayLines() {
    return displayLines(*Memo2);
}

void TForm1::Button48Click() {
    if (clickWhileRunning(Button48)) return;
    const QStringList lines = memo2DisplayLines();
    if (lines.isEmpty()) {
        dialogs_->message(this, QStringLiteral("Error"), QStringLiteral("Нет текста для печати!"),
                          OperatorDialogs::Icon::Error);
        return;
    }
    // Every line is converted and checked before anything is sent; the memo stays as it is.
    std::vector<std::u16string> text;
    for (const QString &line : lines)
        text.push_back(line.toStdU16String());
    const tarvel::PrintText checked = tarvel::encodePrintText(text);
    if (checked.refused) {
        refusePrint(*checked.refused);
        return;
    }
    std::vector<tarvel::MarkedLine> marked;
    for (const std::string &line : checked.lines)
        marked.push_back(tarvel::markupLine(line));
    printLines(std::move(marked));
}

void TForm1::refusePrint(const tarvel::UnprintableCharacter &found) {
    dialogs_->message(this, QStringLiteral("Error"),
                      QString::fromStdString(tarvel::unprintableText(found)),
                      OperatorDialogs::Icon::Error);
}

void TForm1::N2Click() {
    QFileDialog &dialog = fileDialog(OpenDialog1, "OpenDialog1", QFileDialog::AcceptOpen);
    if (!dialogs_->runFileDialog(dialog)) return;
    const QString name = dialogs_->chosenFile(dialog);
    dialog.selectFile(name);
    const tarvel::SampleFileResult result =
        tarvel::readSampleFile(QFile::encodeName(name).toStdString());
    if (!result.ok) {
        errorMessage(QString::fromStdString(result.error));
        return;
    }
    Memo2->setPlainText(fromCp1251(result.text));
}

void TForm1::N3Click() {
    QFileDialog &dialog = fileDialog(SaveDialog1, "SaveDialog1", QFileDialog::AcceptSave);
    if (!dialogs_->runFileDialog(dialog)) return;
    const QString name = dialogs_->chosenFile(dialog);
    dialog.selectFile(name);
    // The raw text keeps every character as typed (a no-break space stays one).
    QString text = Memo2->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
    // A character the file's code page cannot hold would come back as "?": nothing is written.
    std::vector<std::u16string> lines;
    for (const QString &line : text.split('\n'))
        lines.push_back(line.toStdU16String());
    if (const auto unsavable = tarvel::findUnsavable(lines)) {
        errorMessage(QString::fromStdString(tarvel::unsavableText(*unsavable)));
        return;
    }
    const tarvel::SampleFileResult result =
        tarvel::writeSampleFile(QFile::encodeName(name).toStdString(), toCp1251(text));
    if (!result.ok) {
        errorMessage(QString::fromStdString(result.error));
        return;
    }
    confirmFileSaved(*dialogs_, this);
}

// The file dialogs are built on first use: each costs a noticeable share of the start-up time.
// Once built, a dialog keeps the last name confirmed in it.
QFileDialog &TForm1::fileDialog(QFileDialog *&dialog, const char *name,
                                QFileDialog::AcceptMode mode) {
    if (dialog) return *dialog;
    dialog = new FileNameDialog(this, mode);
    dialog->setObjectName(name);
    return *dialog;
}

bool TForm1::exchangeRunning() const {
    return runner_->running();
}
