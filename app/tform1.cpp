// The main window's handlers: each reads the controls, starts one exchange off the window's
// thread and puts its results into the controls when it is over.
#include "app/tform1.h"

#include "app/exchange_runner.h"
#include "app/operator_dialogs.h"
#include "exchanges/connect_exchange.h"
#include "exchanges/port_search.h"
#include "exchanges/print_job.h"
#include "exchanges/short_command.h"
#include "app/port_failure_text.h"
#include "app/settings_store.h"
#include "link/command_frame.h"
#include "link/hex_text.h"
#include "link/result_codes.h"
#include "link/speed_text.h"
#include "printing/cp1251.h"
#include "printing/line_markup.h"
#include "printing/sample_file.h"
#include "printing/sample_receipt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <optional>

const QString kApplicationTitle = QStringLiteral("Tarvel Print");

namespace {

const QString kCaption = QStringLiteral("Vemo-03  ПЕЧАТЬ v2");
const QStringList kPorts = {"COM1", "COM2", "COM3", "COM4", "COM5",
                            "COM6", "COM7", "COM8", "COM9"};
const QStringList kSpeeds = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};
constexpr int kClientWidth = 597;
constexpr int kClientHeight = 450;
constexpr int kStatusBarHeight = 19;

std::string toCp1251(const QString &text) { return tarvel::unicodeToCp1251(text.toStdU16String()); }

QString fromCp1251(const std::string &bytes) {
    return QString::fromStdU16String(tarvel::cp1251ToUnicode(bytes));
}

QLabel *placeLabel(QWidget *page, const char *name, const QString &text, int left, int top) {
    auto *label = new QLabel(text, page);
    label->setObjectName(name);
    label->move(left, top);
    label->adjustSize();
    return label;
}

QPushButton *placeButton(QWidget *page, const char *name, const QString &text, QRect geometry) {
    auto *button = new QPushButton(text, page);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

QComboBox *placeCombo(QWidget *page, const char *name, QLabel *label, const QStringList &items,
                      const QString &text, QRect geometry) {
    auto *box = new QComboBox(page);
    box->setObjectName(name);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr); // keep exactly what the operator types
    box->addItems(items);
    box->setEditText(text);
    box->setGeometry(geometry);
    box->setAccessibleName(label->text());
    label->setBuddy(box);
    return box;
}

} // namespace

TForm1::TForm1(std::unique_ptr<OperatorDialogs> dialogs, QWidget *parent)
    : QMainWindow(parent), dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()) {
    setObjectName("TForm1");
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    QFont font = QApplication::font();
    font.setPixelSize(11);
    setFont(font);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    setCentralWidget(PageControl1);
    buildConnectTab();
    buildStatusTab();
    buildPrintTab();
    PageControl1->setCurrentIndex(0);

    auto *bar = new QStatusBar(this);
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    bar->setFixedHeight(kStatusBarHeight);
    StatusPanel0 = new QLabel(bar);
    StatusPanel0->setObjectName("StatusBar1Panel0");
    StatusPanel0->setFixedWidth(100);
    StatusPanel1 = new QLabel(bar);
    StatusPanel1->setObjectName("StatusBar1Panel1");
    for (QLabel *panel : {StatusPanel0, StatusPanel1}) {
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    StatusPanel0->setAccessibleDescription(QStringLiteral("Порт"));
    StatusPanel1->setAccessibleDescription(QStringLiteral("Состояние связи с ФР"));
    bar->addWidget(StatusPanel0, 0);
    bar->addWidget(StatusPanel1, 1);
    setStatusBar(bar);

    buildMenu();
    setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);

    progress_ = new QProgressBar(bar);
    progress_->setObjectName("SearchProgress");
    progress_->setAccessibleName(QStringLiteral("Ход обмена"));
    progress_->setFixedWidth(140);
    progress_->setTextVisible(true);
    progress_->hide();
    bar->addPermanentWidget(progress_);

    runner_ = new ExchangeRunner(this);
    connect(runner_, &ExchangeRunner::finished, this, &TForm1::exchangeFinished);
    // Esc stops a port search at once, and a print job after its line.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (stopButton_ == Button12) runner_->requestStop();
        if (stopButton_ == Button48) runner_->requestStopAfterLine();
    });

    idleDrain_ = new QTimer(this);
    connect(idleDrain_, &QTimer::timeout, this, [this] { drainTick(); });
    setLineTimings({});
}

TForm1::~TForm1() {
    runner_->stopAndWait();
    CommPortDriver1.Disconnect();
}

void TForm1::setLineTimings(const tarvel::LineTimings &timings) {
    timings_ = timings;
    CommPortDriver1.setTimings(timings);
    idleDrain_->setInterval(timings.pollingMs);
}


void TForm1::buildConnectTab() {
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName("TabSheet3");
    PageControl1->addTab(TabSheet3, QStringLiteral("Подключение ФР"));

    Label42 = placeLabel(TabSheet3, "Label42", QStringLiteral("СОМ порт"), 184, 96);
    ComboBox1 = placeCombo(TabSheet3, "ComboBox1", Label42, kPorts, "COM1", {144, 112, 140, 21});
    Label43 = placeLabel(TabSheet3, "Label43", QStringLiteral("Скорость"), 184, 144);
    ComboBox2 =
        placeCombo(TabSheet3, "ComboBox2", Label43, kSpeeds, "115200", {144, 160, 140, 21});
    Label34 = placeLabel(TabSheet3, "Label34", QStringLiteral("Пароль (00-30h)"), 168, 192);
    Edit33 = new QLineEdit(TabSheet3);
    Edit33->setObjectName("Edit33");
    Edit33->setGeometry(144, 208, 140, 21);
    Edit33->setText(SettingsStore::defaultPassword());
    Edit33->setAccessibleName(Label34->text());
    Label34->setBuddy(Edit33);
    Button4 = placeButton(TabSheet3, "Button4", QStringLiteral("Подключить ФР"),
                          {336, 112, 129, 25});
    Button12 = placeButton(TabSheet3, "Button12", QStringLiteral("Поиск ФР"), {336, 160, 129, 25});

    setTabOrder(ComboBox1, ComboBox2);
    setTabOrder(ComboBox2, Button4);
    setTabOrder(Button4, Button12);
    setTabOrder(Button12, Edit33);

    // Only the operator's pick or edit counts as a change; the program's own settings do not.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, [this] { ComboBox1Change(); });
    connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    connect(Button12, &QPushButton::clicked, this, [this] { Button12Click(); });
}

void TForm1::buildStatusTab() {
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName("TabSheet4");
    PageControl1->addTab(TabSheet4, QStringLiteral("Запрос состояния"));

    Memo1 = new QPlainTextEdit(TabSheet4);
    Memo1->setObjectName("Memo1");
    Memo1->setGeometry(24, 24, 313, 353);
    QFont serif(QStringLiteral("Times New Roman"));
    serif.setStyleHint(QFont::Serif);
    serif.setPixelSize(15);
    Memo1->setFont(serif);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setPlainText(QStringLiteral("\n\n\n"));
    Memo1->setAccessibleName(QStringLiteral("Ответ ФР"));
    Button15 = placeButton(TabSheet4, "Button15", QStringLiteral("Состояние ФР"),
                           {392, 136, 145, 25});
    Button2 = placeButton(TabSheet4, "Button2", QStringLiteral("Запрос кода состояния"),
                          {392, 184, 145, 25});

    setTabOrder(Button2, Memo1);
    setTabOrder(Memo1, Button15);
    connect(Button15, &QPushButton::clicked, this, [this] { Button15Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm1::buildPrintTab() {
    TabSheet11 = new QWidget;
    TabSheet11->setObjectName("TabSheet11");
    PageControl1->addTab(TabSheet11, QStringLiteral("Печать"));

    Memo2 = new QPlainTextEdit(TabSheet11);
    Memo2->setObjectName("Memo2");
    Memo2->setGeometry(24, 24, 305, 353);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(13);
    Memo2->setFont(fixed);
    Memo2->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setPlainText(QString::fromUtf8(tarvel::kInitialSampleText.data(),
                                          static_cast<qsizetype>(tarvel::kInitialSampleText.size())));
    Memo2->setAccessibleName(QStringLiteral("Образец чека"));
    Button48 = placeButton(TabSheet11, "Button48", QStringLiteral("Печать"), {408, 184, 105, 25});

    setTabOrder(Button48, Memo2);
    connect(Button48, &QPushButton::clicked, this, [this] { Button48Click(); });
}

void TForm1::buildMenu() {
    QMenuBar *bar = menuBar();
    bar->setObjectName("MainMenu1");
    N1 = bar->addMenu(QStringLiteral("Образец чека"));
    N1->setObjectName("N1");
    N2 = N1->addAction(QStringLiteral("Открыть"));
    N2->setObjectName("N2");
    N3 = N1->addAction(QStringLiteral("Сохранить"));
    N3->setObjectName("N3");
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
}

// The file dialogs are built on first use: each costs a noticeable share of the start-up time.
// Once built, a dialog keeps the last name confirmed in it.
QFileDialog &TForm1::fileDialog(QFileDialog *&dialog, const char *name,
                                QFileDialog::AcceptMode mode) {
    if (dialog) return *dialog;
    const QStringList filters = {QStringLiteral("Текстовый (*.txt)"),
                                 QStringLiteral("Любой файл (*.*)")};
    dialog = new QFileDialog(this);
    dialog->setObjectName(name);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->setAcceptMode(mode);
    // A typed name of a file that does not exist is accepted; opening it then says so.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setNameFilters(filters);
    dialog->selectNameFilter(filters.first());
    dialog->selectFile(QStringLiteral("*.txt"));
    return *dialog;
}

void TForm1::showEvent(QShowEvent *event) {
    QMainWindow::showEvent(event);
    if (shown_) return;
    shown_ = true;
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
    dialogs_->message(this, kApplicationTitle, text, OperatorDialogs::Icon::Error);
}

// The port names of this machine and the operator's own mapping, read afresh for each exchange.
void TForm1::configurePortNames() {
    tarvel::PortNameContext names = tarvel::portNameContextFromEnvironment();
    names.mapping = SettingsStore::portMapping();
    CommPortDriver1.setPortNameContext(std::move(names));
}

// Panel 1's tooltip says why the last port tried did not open, and is empty when it did.
void TForm1::showOpenFailure(bool opened, const tarvel::PortOpenFailure &failure,
                             const QString &portText) {
    if (opened)
        StatusPanel1->setToolTip({});
    else
        StatusPanel1->setToolTip(
            portFailureText(failure, portText, CommPortDriver1.baudRateValue()));
}

tarvel::ExchangeContext TForm1::exchangeContext() {
    tarvel::ExchangeContext context;
    context.timings = timings_;
    context.stop = &runner_->stopSignal();
    context.stopAfterLine = &runner_->stopAfterLine();
    return context;
}

// One exchange at a time: the buttons that start one are disabled while it runs, except the one
// that stops it; the idle drain rests, since the exchange reads the port itself.
bool TForm1::startExchange(QPushButton *stopButton, const QString &stopText,
                           std::function<void()> work, std::function<void()> done) {
    if (runner_->running()) return false;
    idleDrain_->stop();
    for (QPushButton *button : {Button4, Button12, Button15, Button2, Button48})
        button->setEnabled(button == stopButton);
    if (stopButton) {
        restText_ = stopButton->text();
        stopButton->setText(stopText);
    }
    stopButton_ = stopButton;
    runner_->start(std::move(work), [this, done = std::move(done)] {
        for (QPushButton *button : {Button4, Button12, Button15, Button2, Button48})
            button->setEnabled(true);
        if (stopButton_) stopButton_->setText(restText_);
        stopButton_ = nullptr;
        progress_->hide();
        done();
        if (CommPortDriver1.Connected()) idleDrain_->start();
    });
    return true;
}

void TForm1::showProgress(int step, int total) {
    progress_->setRange(0, total);
    progress_->setValue(step);
    progress_->setFormat(QStringLiteral("%1 из %2").arg(step).arg(total));
    progress_->show();
}

// The idle drain's tick: whatever arrives between exchanges is thrown away.
void TForm1::drainTick() {
    if (runner_->running()) return;
    if (!CommPortDriver1.Connected()) {
        idleDrain_->stop();
        return;
    }
    CommPortDriver1.drainIdle();
}

void TForm1::Zapros(const std::string &probeAnswer) { ProbeAnswer = probeAnswer; }

void TForm1::Otwet(const std::string &replyHex) {
    Memo1->clear();
    ReplyHex = replyHex;
}

void TForm1::Oshibka() {
    StatusPanel1->setText(QString::fromStdString(tarvel::resultCodeReport(ReplyHex)));
}

// The result of a status or mode query into the answer memo, panel 1 and the caption.
void TForm1::showShortCommand(const tarvel::ShortCommandResult &result) {
    Memo1->clear();
    Zapros(result.probeAnswer);
    if (!result.ran) return;
    Otwet(result.replyHex);
    Oshibka();
    QStringList lines;
    for (const std::string &line : result.memoLines) lines << QString::fromStdString(line);
    Memo1->setPlainText(lines.join('\n'));
    if (result.caption) setWindowTitle(QString::fromStdString(*result.caption));
}

void TForm1::Button4Click() {
    if (runner_->running()) return;
    StatusPanel1->clear();
    if (CommPortDriver1.Connected()) CommPortDriver1.Disconnect();
    const QString portText = ComboBox1->currentText();
    const QString speedText = ComboBox2->currentText();
    std::optional<std::int32_t> speed = tarvel::readSpeedText(speedText.toStdString());
    if (!speed) {
        errorMessage(QStringLiteral("'%1' is not a valid integer value.").arg(speedText));
        return;
    }
    const tarvel::ConnectRequest request{portText.toStdString(), static_cast<std::uint32_t>(*speed),
                                         speedText.toStdString(), passwordByte()};
    configurePortNames();
    StatusPanel0->setText(portText);
    StatusPanel1->setText(QStringLiteral("Нет связи"));
    auto result = std::make_shared<tarvel::ConnectResult>();
    startExchange(nullptr, {}, [this, request, result, context = exchangeContext()] {
        *result = tarvel::runConnect(CommPortDriver1, request, context);
    }, [this, result, portText] {
        showOpenFailure(result->opened, result->openFailure, portText);
        Zapros(result->probeAnswer);
        StatusPanel1->setText(QString::fromStdString(result->panel1));
        if (result->status) showShortCommand(*result->status);
    });
}

void TForm1::Button12Click() {
    if (runner_->running()) {
        if (stopButton_ == Button12) runner_->requestStop();
        return;
    }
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
    context.onProgress = [this](const tarvel::ExchangeProgress &progress) {
        if (progress.kind != tarvel::ExchangeProgress::Kind::SearchStep) return;
        runner_->post([this, progress] {
            ComboBox1->setCurrentIndex(progress.portIndex);
            ComboBox2->setCurrentIndex(progress.speedIndex);
            showProgress(progress.step, progress.total);
        });
    };
    auto result = std::make_shared<tarvel::PortSearchResult>();
    startExchange(Button12, QStringLiteral("Остановить поиск"),
                  [this, password, result, context] {
        *result = tarvel::runPortSearch(CommPortDriver1, password, context);
    }, [this, result, portBefore, speedBefore] {
        ComboBox1->setEnabled(true);
        ComboBox2->setEnabled(true);
        if (result->stopped) {
            ComboBox1->setEditText(portBefore);
            ComboBox2->setEditText(speedBefore);
            StatusPanel1->setText(QStringLiteral("Поиск остановлен."));
            return;
        }
        if (result->portIndex >= 0) {
            ComboBox1->setCurrentIndex(result->portIndex);
            ComboBox2->setCurrentIndex(result->speedIndex);
        }
        showOpenFailure(result->lastOpened, result->lastOpenFailure, ComboBox1->currentText());
        Zapros(result->probeAnswer);
        const QString speedText = ComboBox2->currentText();
        if (ProbeAnswer == "06") {
            StatusPanel0->setText(ComboBox1->currentText());
            StatusPanel1->setText(QStringLiteral("ФР готов.Скорость - ") + speedText);
            // The status query probes again, and its answer is the last word.
            if (result->status) showShortCommand(*result->status);
        }
        if (ProbeAnswer == "15") {
            StatusPanel0->setText(ComboBox1->currentText());
            StatusPanel1->setText(QStringLiteral("ФР занят.Скорость - ") + speedText);
        }
    });
}

std::uint8_t TForm1::passwordByte() const { return tarvel::passwordByte(toCp1251(Edit33->text())); }

// The status and mode queries: the password is read once, as the exchange starts; the memo is
// cleared at once and then shows the answer.
void TForm1::runShortCommand(std::uint8_t command) {
    if (runner_->running()) return;
    const std::uint8_t password = passwordByte();
    Memo1->clear();
    auto result = std::make_shared<tarvel::ShortCommandResult>();
    startExchange(nullptr, {}, [this, command, password, result, context = exchangeContext()] {
        *result = command == tarvel::kStatusCommand
                      ? tarvel::runStatusQuery(CommPortDriver1, password, context)
                      : tarvel::runModeQuery(CommPortDriver1, password, context);
    }, [this, result] { showShortCommand(*result); });
}

void TForm1::Zapros_sostoyanie() { runShortCommand(tarvel::kStatusCommand); }

void TForm1::Button15Click() { Zapros_sostoyanie(); }

void TForm1::Button2Click() { runShortCommand(tarvel::kModeCommand); }

// The print job over marked lines; each line's answer goes to panel 1 as it comes.
void TForm1::printLines(std::vector<tarvel::MarkedLine> lines) {
    if (runner_->running()) return;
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
    startExchange(Button48, QStringLiteral("Остановить печать"),
                  [this, lines = std::move(lines), password, onLine, context = exchangeContext()] {
        tarvel::runPrintJob(CommPortDriver1, lines, password, context, onLine);
    }, [this] {
        Memo2->setReadOnly(false);
        N2->setEnabled(true);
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
    QTextDocument *document = Memo2->document();
    if (document->isEmpty()) return {};
    // Each text line is broken the way the memo breaks it for display: the document's font and
    // text option over the viewport's width less the margins. Laid out here rather than taken
    // from the memo, whose own layout waits until its tab is shown.
    const qreal width = Memo2->viewport()->width() - 2 * document->documentMargin();
    QStringList lines;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QTextLayout layout(text, document->defaultFont());
        layout.setTextOption(document->defaultTextOption());
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
            line.setLineWidth(width);
        layout.endLayout();
        if (layout.lineCount() == 0) lines << text;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            lines << text.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        }
    }
    // The empty line after a line break at the very end is not a line of the text.
    if (document->blockCount() > 1 && document->lastBlock().text().isEmpty()) lines.removeLast();
    return lines;
}

void TForm1::Button48Click() {
    if (runner_->running()) {
        if (stopButton_ == Button48) runner_->requestStopAfterLine();
        return;
    }
    const QStringList lines = memo2DisplayLines();
    if (lines.isEmpty()) {
        dialogs_->message(this, QStringLiteral("Error"), QStringLiteral("Нет текста для печати!"),
                          OperatorDialogs::Icon::Error);
        return;
    }
    std::vector<tarvel::MarkedLine> marked;
    for (const QString &line : lines) marked.push_back(tarvel::markupLine(toCp1251(line)));
    printLines(std::move(marked));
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
    const tarvel::SampleFileResult result =
        tarvel::writeSampleFile(QFile::encodeName(name).toStdString(), toCp1251(text));
    if (!result.ok) {
        errorMessage(QString::fromStdString(result.error));
        return;
    }
    dialogs_->message(this, QStringLiteral("Сообщение"), QStringLiteral("Файл  сохранен."),
                      OperatorDialogs::Icon::None);
}

bool TForm1::exchangeRunning() const { return runner_->running(); }
