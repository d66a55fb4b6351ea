// The window's exchange log menu.
#include "app/log/exchange_log_keeper.h"

#include <QAction>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include "app/log/exchange_log_window.h"
#include "operator/window_captions.h"

namespace {

// The length is passed along because a string_view need not end in a zero byte.
QString caption(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

ExchangeLogKeeper::ExchangeLogKeeper(QMainWindow &form, tarvel::LogKeeper &keeper)
    : QObject(&form), form_(form), keeper_(keeper) {
    menu_ = form.menuBar()->addMenu(caption(tarvel::captions::kLogMenu));
    menu_->setObjectName("LogMenu");
    showAction_ = menu_->addAction(caption(tarvel::captions::kShowLogItem));
    showAction_->setObjectName("ShowLogAction");
    saveAction_ = menu_->addAction(caption(tarvel::captions::kSaveLogItem));
    saveAction_->setObjectName("SaveLogAction");
    clearAction_ = menu_->addAction(caption(tarvel::captions::kClearLogItem));
    clearAction_->setObjectName("ClearLogAction");
    // With `this` as context, the connections end with the keeper, even if the menu's actions
    // outlive it.
    connect(showAction_, &QAction::triggered, this, [this] { showWindow(); });
    connect(saveAction_, &QAction::triggered, this, [this] { saveLog(); });
    connect(clearAction_, &QAction::triggered, this, [this] { clearLog(); });
}

ExchangeLogKeeper::~ExchangeLogKeeper() {
    // The window reads the store: it goes first.
    delete window_;
}

// `error` is written only on failure; encodeName gives the path in the file system's own encoding.
bool ExchangeLogKeeper::startTrace(const QString &path, QString &error) {
    std::string reason;
    if (keeper_.startTrace(QFile::encodeName(path).toStdString(), reason)) return true;
    error = QString::fromStdString(reason);
    return false;
}

ExchangeLogWindow &ExchangeLogKeeper::window() {
    // Until this first call window_ stays null, which clearLog() and passwordShown() allow for.
    if (!window_) {
        window_ = new ExchangeLogWindow(keeper_.store(), &form_);
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
        // One signal drives the other; the shortcut's default context limits it to Esc pressed
        // while the log window is active.
        connect(escape, &QShortcut::activated, this, &ExchangeLogKeeper::escapePressed);
    }
    return *window_;
}

void ExchangeLogKeeper::showWindow() {
    ExchangeLogWindow &logWindow = window();
    logWindow.show();
    logWindow.raise();
    logWindow.activateWindow();
}

void ExchangeLogKeeper::clearLog() {
    // The store is emptied first, since reload() takes a fresh snapshot of it: the other way
    // round, the old lines would stay in view.
    keeper_.store().clear();
    if (window_) window_->reload();
}

bool ExchangeLogKeeper::passwordShown() const {
    // A log window never opened means a masked password. One closed again is only hidden, so its
    // check box still decides what savedText() and saveLog() reveal.
    return window_ && window_->showPassword();
}

QString ExchangeLogKeeper::savedText() const {
    return QString::fromStdString(keeper_.savedText(passwordShown()));
}

void ExchangeLogKeeper::saveLog() {
    keeper_.saveLog(passwordShown());
}
