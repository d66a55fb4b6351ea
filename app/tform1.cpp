// The main window's handlers: each runs one whole exchange with the register on the
// user-interface thread and returns when it is over. The controls are set up in tform1_form.cpp.
#include "app/tform1.h"

#include "app/display_lines.h"
#include "app/operator_dialogs.h"
#include "app/port_choices.h"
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
#include "queries/mode_decoding.h"
#include "queries/status_decoding.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <chrono>
#include <optional>
#include <thread>

const QString kApplicationTitle = QStringLiteral("Tarvel Print");

namespace {

constexpr auto kSearchPause = std::chrono::milliseconds(300);

std::string toCp1251(const QString &text) { return tarvel::unicodeToCp1251(text.toStdU16String()); }

QString fromCp1251(const std::string &bytes) {
    return QString::fromStdU16String(tarvel::cp1251ToUnicode(bytes));
}

} // namespace

TForm1::TForm1(std::unique_ptr<OperatorDialogs> dialogs, QWidget *parent)
    : QMainWindow(parent), dialogs_(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>()) {
    setupUi();

    idleDrain_ = new QTimer(this);
    idleDrain_->setInterval(CommPortDriver1.timings().pollingMs);
    connect(idleDrain_, &QTimer::timeout, this, [this] { CommPortDriver1.drainIdle(); });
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
    if (CommPortDriver1.Connect())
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
            connectPort();
            if (CommPortDriver1.Connected()) Zapros();
            // The pause lets no window message through, like the rest of the search.
            std::this_thread::sleep_for(kSearchPause);
            CommPortDriver1.Disconnect();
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
}

void TForm1::Zapros() { ProbeAnswer = tarvel::Zapros(CommPortDriver1); }

void TForm1::Otwet() {
    Memo1->clear();
    ReplyHex = tarvel::readReply(CommPortDriver1);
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
    tarvel::sendBytes(CommPortDriver1, frame);
    Otwet();
    Oshibka();
    return true;
}

void TForm1::Zapros_sostoyanie() {
    if (!runShortCommand(tarvel::kStatusCommand)) return;
    const tarvel::StatusReport report = tarvel::decodeStatus(ReplyHex);
    QStringList lines;
    for (const std::string &line : report.memoLines) lines << QString::fromStdString(line);
    Memo1->setPlainText(lines.join('\n'));
    if (report.caption) setWindowTitle(QString::fromStdString(*report.caption));
}

void TForm1::Button15Click() { Zapros_sostoyanie(); }

void TForm1::Button2Click() {
    if (!runShortCommand(tarvel::kModeCommand)) return;
    Memo1->setPlainText(QString::fromStdString(tarvel::modeLine(ReplyHex)));
}

void TForm1::sendFrame(const std::vector<std::uint8_t> &frame) {
    tarvel::sendBytes(CommPortDriver1, frame);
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

QStringList TForm1::memo2DisplayLines() { return displayLines(*Memo2); }

void TForm1::Button48Click() {
    const QStringList lines = memo2DisplayLines();
    if (lines.isEmpty()) {
        dialogs_->message(this, QStringLiteral("Error"), QStringLiteral("Нет текста для печати!"),
                          OperatorDialogs::Icon::Error);
        return;
    }
    for (const QString &line : lines) {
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
