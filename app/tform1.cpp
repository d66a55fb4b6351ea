// The main window's controls and texts, and its handlers: each runs one whole exchange with the
// register on the user-interface thread and returns when it is over.
#include "app/tform1.h"

#include "app/exchange_journal.h"
#include "app/operator_dialogs.h"
#include "app/port_failure_text.h"
#include "app/settings_store.h"
#include "link/hex_text.h"
#include "link/presence_probe.h"
#include "link/reply_reader.h"
#include "link/result_codes.h"
#include "link/send_bytes.h"
#include "link/speed_text.h"
#include "printing/cp1251.h"
#include "printing/line_markup.h"
#include "printing/sample_file.h"
#include "printing/sample_receipt.h"
#include "queries/mode_decoding.h"
#include "queries/status_decoding.h"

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
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <chrono>
#include <optional>
#include <thread>

const QString kApplicationTitle = QStringLiteral("Tarvel Print");

namespace {

const QString kCaption = QStringLiteral("Vemo-03  ПЕЧАТЬ v2");
const QStringList kPorts = {"COM1", "COM2", "COM3", "COM4", "COM5",
                            "COM6", "COM7", "COM8", "COM9"};
const QStringList kSpeeds = {"2400", "4800", "9600", "19200", "38400", "57600", "115200"};
constexpr int kClientWidth = 597;
constexpr int kClientHeight = 450;
constexpr int kStatusBarHeight = 19;
constexpr auto kSearchPause = std::chrono::milliseconds(300);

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
    journal_ = new ExchangeJournal(*this, CommPortDriver1, *dialogs_);
    setFixedSize(kClientWidth, menuBar()->sizeHint().height() + kClientHeight);

    idleDrain_ = new QTimer(this);
    idleDrain_->setInterval(CommPortDriver1.timings().pollingMs);
    connect(idleDrain_, &QTimer::timeout, this, [this] { journal_->recordDrain(CommPortDriver1.drainIdle()); });
    CommPortDriver1.setIdleDrainSwitch([this](bool running) {
        if (running)
            idleDrain_->start();
        else
            idleDrain_->stop();
    });
}

TForm1::~TForm1() {
    CommPortDriver1.setIdleDrainSwitch(nullptr);
    CommPortDriver1.Disconnect();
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

// Connect, and tell the operator in panel 1's tooltip why a port did not open.
void TForm1::connectPort() {
    tarvel::PortNameContext names = tarvel::portNameContextFromEnvironment();
    names.mapping = SettingsStore::portMapping();
    CommPortDriver1.setPortNameContext(std::move(names));
    if (journal_->port().Connect())
        StatusPanel1->setToolTip({});
    else
        StatusPanel1->setToolTip(portFailureText(CommPortDriver1.lastOpenFailure(),
                                                 ComboBox1->currentText(),
                                                 CommPortDriver1.baudRateValue()));
}

void TForm1::Button4Click() {
    StatusPanel1->clear();
    if (CommPortDriver1.Connected()) CommPortDriver1.Disconnect();
    CommPortDriver1.setPortName(ComboBox1->currentText().toStdString());
    const QString speedText = ComboBox2->currentText();
    std::optional<std::int32_t> speed = tarvel::readSpeedText(speedText.toStdString());
    if (!speed) {
        errorMessage(QStringLiteral("'%1' is not a valid integer value.").arg(speedText));
        return;
    }
    CommPortDriver1.setBaudRateValue(static_cast<std::uint32_t>(*speed));
    journal_->heading(tarvel::ExchangeProgress::Kind::Connect, 0, 0, ComboBox1->currentText(), speedText);
    connectPort();
    StatusPanel0->setText(ComboBox1->currentText());
    StatusPanel1->setText(QStringLiteral("Нет связи"));
    Zapros();
    if (ProbeAnswer == "06") {
        StatusPanel1->setText(QStringLiteral("ФР готов к работе.Скорость - ") + speedText);
        Zapros_sostoyanie();
    }
    if (ProbeAnswer == "15")
        StatusPanel1->setText(QStringLiteral("ФР занят.Скорость - ") + speedText);
    journal_->exchangeEnded();
}

void TForm1::Button12Click() {
    StatusPanel1->setText(QStringLiteral("Нет связи.СОМ порт отключен."));
    if (CommPortDriver1.Connected()) CommPortDriver1.Disconnect();
    ProbeAnswer.clear();

    auto useBoxes = [this] {
        CommPortDriver1.setPortName(ComboBox1->currentText().toStdString());
        CommPortDriver1.setBaudRateValue(
            static_cast<std::uint32_t>(tarvel::readSpeedText(ComboBox2->currentText().toStdString()).value_or(0)));
    };
    auto found = [this] { return ProbeAnswer == "06" || ProbeAnswer == "15"; };
    for (int p = 0; p < kPorts.size() && !found(); ++p) {
        ComboBox1->setCurrentIndex(p);
        ComboBox1->repaint();
        for (int s = 0; s < kSpeeds.size(); ++s) {
            ComboBox2->setCurrentIndex(s);
            ComboBox2->repaint();
            useBoxes();
            journal_->heading(tarvel::ExchangeProgress::Kind::SearchStep, p * kSpeeds.size() + s + 1,
                              kPorts.size() * kSpeeds.size(), kPorts[p], kSpeeds[s]);
            connectPort();
            if (CommPortDriver1.Connected()) Zapros();
            // The pause lets no window message through, like the rest of the search.
            std::this_thread::sleep_for(kSearchPause);
            journal_->port().Disconnect();
            if (found()) break;
        }
    }

    const QString speedText = ComboBox2->currentText();
    if (ProbeAnswer == "06") {
        StatusPanel0->setText(ComboBox1->currentText());
        StatusPanel1->setText(QStringLiteral("ФР готов.Скорость - ") + speedText);
        useBoxes();
        connectPort();
        Zapros_sostoyanie();
    }
    if (ProbeAnswer == "15") {
        StatusPanel0->setText(ComboBox1->currentText());
        StatusPanel1->setText(QStringLiteral("ФР занят.Скорость - ") + speedText);
    }
    journal_->exchangeEnded();
}

void TForm1::Zapros() { ProbeAnswer = tarvel::Zapros(journal_->port()); }

void TForm1::Otwet() {
    Memo1->clear();
    ReplyHex = tarvel::readReply(journal_->port());
}

void TForm1::Oshibka() {
    StatusPanel1->setText(QString::fromStdString(tarvel::resultCodeReport(ReplyHex)));
}

std::uint8_t TForm1::passwordByte() const { return tarvel::passwordByte(toCp1251(Edit33->text())); }

// The short command exchange of both queries: frame (password read before the probe), probe,
// frame out, reply, result code. True when a reply was read.
bool TForm1::runShortCommand(std::uint8_t command) {
    const tarvel::ShortFrame frame =
        tarvel::buildShortCommandFrame(passwordByte(), command, CommandBuffer);
    Memo1->clear();
    Zapros();
    if (ProbeAnswer != "06") return false;
    tarvel::sendBytes(journal_->port(), frame);
    Otwet();
    Oshibka();
    return true;
}

void TForm1::Zapros_sostoyanie() {
    journal_->heading(tarvel::ExchangeProgress::Kind::Status);
    const bool ran = runShortCommand(tarvel::kStatusCommand);
    journal_->exchangeEnded();
    if (!ran) return;
    const tarvel::StatusReport report = tarvel::decodeStatus(ReplyHex);
    QStringList lines;
    for (const std::string &line : report.memoLines) lines << QString::fromStdString(line);
    Memo1->setPlainText(lines.join('\n'));
    if (report.caption) setWindowTitle(QString::fromStdString(*report.caption));
}

void TForm1::Button15Click() { Zapros_sostoyanie(); }

void TForm1::Button2Click() {
    journal_->heading(tarvel::ExchangeProgress::Kind::Mode);
    const bool ran = runShortCommand(tarvel::kModeCommand);
    journal_->exchangeEnded();
    if (!ran) return;
    Memo1->setPlainText(QString::fromStdString(tarvel::modeLine(ReplyHex)));
}

void TForm1::sendFrame(const std::vector<std::uint8_t> &frame) {
    tarvel::sendBytes(journal_->port(), frame);
}

void TForm1::Print_srift_prostoj(const std::string &line) {
    sendFrame(tarvel::buildPlainLineFrame(line, passwordByte()));
}

void TForm1::Print_srift_gyrny(const std::string &line) {
    sendFrame(tarvel::buildBoldLineFrame(line, passwordByte()));
}

void TForm1::Print_srift_dwojnoj(const std::string &line) {
    sendFrame(tarvel::buildDoubleLineFrame(line, passwordByte()));
}

void TForm1::Print_kkm_s_fp(const std::string &line) {
    sendFrame(tarvel::buildFiscalSignLineFrame(line, passwordByte(), PrintBuffer));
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
    const QStringList lines = memo2DisplayLines();
    if (lines.isEmpty()) {
        dialogs_->message(this, QStringLiteral("Error"), QStringLiteral("Нет текста для печати!"),
                          OperatorDialogs::Icon::Error);
        return;
    }
    for (int k = 0; k < lines.size(); ++k) {
        const QString &line = lines[k];
        journal_->heading(tarvel::ExchangeProgress::Kind::PrintLine, k + 1, lines.size());
        const tarvel::MarkedLine marked = tarvel::markupLine(toCp1251(line));
        Zapros();
        if (ProbeAnswer != "06") continue; // skipped without a word
        switch (marked.style) {
        case tarvel::LineStyle::Bold: Print_srift_gyrny(marked.text); break;
        case tarvel::LineStyle::Double: Print_srift_dwojnoj(marked.text); break;
        case tarvel::LineStyle::FiscalSign: Print_kkm_s_fp(marked.text); break;
        case tarvel::LineStyle::Plain: Print_srift_prostoj(marked.text); break;
        }
        Otwet();
        Oshibka();
    }
    journal_->exchangeEnded();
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
