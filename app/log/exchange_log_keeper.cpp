// The window's exchange log.
#include "app/log/exchange_log_keeper.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include "app/file_name_dialog.h"
#include "app/log/exchange_log_window.h"
#include "app/operator_dialogs.h"
#include "platform/file_io.h"
#include "platform/shown_text.h"
#include "version.h"

namespace {

QString toolName() {
    return QStringLiteral("Tarvel Print " TARVEL_VERSION);
}

QString now() {
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

} // namespace

// The recorder that also notes which device the port opened, on the exchange's own thread, so
// the window never reads the driver while an exchange owns it.
class ExchangeLogKeeper::NotingPort : public tarvel::RecordingPort {
public:
    NotingPort(ExchangeLogKeeper &keeper, tarvel::PortHolder &driver)
        : RecordingPort(driver, keeper.log_, driver.timings()), keeper_(keeper), driver_(driver) {}

    bool Connect() override {
        // The window may have named the port on the driver itself.
        noteTarget(driver_.portName(), driver_.baudRateValue());
        const bool opened = RecordingPort::Connect();
        if (opened) {
            const std::lock_guard lock(keeper_.openedMutex_);
            keeper_.openedName_ = driver_.portName();
            keeper_.openedDevice_ = driver_.devicePath();
            keeper_.openedSpeed_ = driver_.baudRateValue();
        }
        return opened;
    }

private:
    ExchangeLogKeeper &keeper_;
    tarvel::PortHolder &driver_;
};

ExchangeLogKeeper::ExchangeLogKeeper(QMainWindow &form, tarvel::PortHolder &driver,
                                     OperatorDialogs &dialogs)
    : QObject(&form), form_(form), dialogs_(dialogs),
      port_(std::make_unique<NotingPort>(*this, driver)) {
    menu_ = form.menuBar()->addMenu(QStringLiteral("Журнал"));
    menu_->setObjectName("LogMenu");
    showAction_ = menu_->addAction(QStringLiteral("Журнал обмена"));
    showAction_->setObjectName("ShowLogAction");
    saveAction_ = menu_->addAction(QStringLiteral("Сохранить журнал…"));
    saveAction_->setObjectName("SaveLogAction");
    clearAction_ = menu_->addAction(QStringLiteral("Очистить журнал"));
    clearAction_->setObjectName("ClearLogAction");
    connect(showAction_, &QAction::triggered, this, [this] { showWindow(); });
    connect(saveAction_, &QAction::triggered, this, [this] { saveLog(); });
    connect(clearAction_, &QAction::triggered, this, [this] { clearLog(); });
    // The log records from the start, whether or not its window is ever opened: the operator
    // opens it after something went wrong.
    log_.attach(store_);
}

tarvel::SerialPort &ExchangeLogKeeper::port() {
    return *port_;
}

ExchangeLogKeeper::~ExchangeLogKeeper() {
    // The window reads the store: it goes first.
    delete window_;
    log_.detach(store_);
    if (trace_) log_.detach(*trace_);
}

std::function<void(const tarvel::ExchangeProgress &)>
ExchangeLogKeeper::headings(std::function<void(const tarvel::ExchangeProgress &)> next) {
    return tarvel::withLogHeadings(log_, std::move(next));
}

void ExchangeLogKeeper::heading(tarvel::ExchangeProgress::Kind kind, int step, int total,
                                const QString &port, const QString &speed) {
    if (!log_.recording()) return;
    tarvel::ExchangeProgress progress;
    progress.kind = kind;
    progress.step = step;
    progress.total = total;
    progress.port = port.toStdString();
    progress.speed = speed.toStdString();
    log_.beginExchange(tarvel::exchangeHeading(progress));
}

bool ExchangeLogKeeper::startTrace(const QString &path, QString &error) {
    auto trace = std::make_unique<tarvel::TraceFile>(QFile::encodeName(path).toStdString());
    if (!trace->isOpen()) {
        error = QString::fromStdString(trace->error());
        return false;
    }
    if (trace_) log_.detach(*trace_);
    // Told on the exchange's thread, with the log locked: the message waits for the window's.
    trace->onWriteFailure([this](const std::string &reason) {
        QMetaObject::invokeMethod(
            this, [this, text = QString::fromStdString(reason)] { traceFailed(text); },
            Qt::QueuedConnection);
    });
    trace->writeText(tarvel::traceHeader(toolName().toStdString(), now().toStdString()));
    trace_ = std::move(trace);
    log_.attach(*trace_);
    return true;
}

void ExchangeLogKeeper::traceFailed(const QString &reason) {
    dialogs_.message(&form_, QApplication::applicationName(),
                     QStringLiteral("Журнал обмена больше не пишется в файл: %1").arg(reason),
                     OperatorDialogs::Icon::Error);
}

ExchangeLogWindow &ExchangeLogKeeper::window() {
    if (!window_) window_ = new ExchangeLogWindow(store_, &form_);
    return *window_;
}

void ExchangeLogKeeper::showWindow() {
    ExchangeLogWindow &logWindow = window();
    logWindow.show();
    logWindow.raise();
    logWindow.activateWindow();
}

void ExchangeLogKeeper::clearLog() {
    store_.clear();
    if (window_) window_->reload();
}

QString ExchangeLogKeeper::header() const {
    std::string name, device;
    std::uint32_t speed = 0;
    {
        const std::lock_guard lock(openedMutex_);
        name = openedName_;
        device = openedDevice_;
        speed = openedSpeed_;
    }
    const QString port =
        name.empty() ? QStringLiteral("Порт: не открывался")
                     : QStringLiteral("Порт: %1, устройство %2, скорость %3")
                           .arg(QString::fromStdString(tarvel::platform::escapeControls(name)),
                                QString::fromStdString(tarvel::platform::escapeControls(device)))
                           .arg(speed);
    const bool shown = window_ && window_->showPassword();
    return QStringLiteral("%1 — журнал обмена, сохранён %2\n%3\nПароль: %4\n\n")
        .arg(toolName(), now(), port, shown ? QStringLiteral("показан") : QStringLiteral("скрыт"));
}

QString ExchangeLogKeeper::savedText() const {
    const bool show = window_ && window_->showPassword();
    QString text = header();
    for (const tarvel::LogLine &line : store_.snapshot()) {
        text += QString::fromStdString(line.shown(show));
        text += '\n';
    }
    return text;
}

void ExchangeLogKeeper::saveLog() {
    // The sample receipt's dialog, so both saves behave alike.
    if (!saveDialog_) {
        saveDialog_ = new FileNameDialog(&form_, QFileDialog::AcceptSave);
        saveDialog_->setObjectName("SaveLogDialog");
    }
    if (!dialogs_.runFileDialog(*saveDialog_)) return;
    QString name = dialogs_.chosenFile(*saveDialog_);
    // The log is text: a new name typed without an extension under the text filter gets ".txt".
    const QFileInfo chosen(name);
    if (chosen.suffix().isEmpty() && !chosen.exists() &&
        !saveDialog_->selectedNameFilter().startsWith(QStringLiteral("Любой")))
        name += QStringLiteral(".txt");
    saveDialog_->selectFile(name);
    // Through the same save as the sample file: an earlier file is replaced whole or, where a
    // replacement would lose its links, owner, group or ACL, written in place; another user's
    // link in a shared folder is not followed, and only a regular file is written.
    const std::string bytes = savedText().toUtf8().toStdString();
    if (const tarvel::platform::FileError error =
            tarvel::platform::replaceFile(QFile::encodeName(name).toStdString(), bytes)) {
        dialogs_.message(&form_, QApplication::applicationName(),
                         QStringLiteral("Журнал не сохранен: %1 — %2")
                             .arg(QDir::toNativeSeparators(name),
                                  QString::fromStdString(tarvel::platform::fileErrorReason(error))),
                         OperatorDialogs::Icon::Error);
        return;
    }
    confirmFileSaved(dialogs_, &form_);
}
