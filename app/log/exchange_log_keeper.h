// The exchange log as the main window keeps it: the recorder in front of the window's port, the
// menu "Журнал", the log window, saving and clearing, and the trace file of "--trace FILE".
// The log records from the start of the program into its bounded store (the last 100 000
// lines), whether or not its window is open.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "exchanges/exchange_context.h"
#include "exchanges/log/exchange_log.h"
#include "exchanges/log/log_line_store.h"
#include "exchanges/log/recording_port.h"
#include "exchanges/log/trace_file.h"
#include "link/port_holder.h"

class ExchangeLogWindow;
class OperatorDialogs;
class QAction;
class QFileDialog;
class QMainWindow;
class QMenu;

class ExchangeLogKeeper : public QObject {
    Q_OBJECT
public:
    // Adds the menu "Журнал" to `form`'s menu bar; `driver` and `dialogs` outlive the keeper.
    ExchangeLogKeeper(QMainWindow &form, tarvel::PortHolder &driver, OperatorDialogs &dialogs);
    ~ExchangeLogKeeper() override;

    // The port to give the exchanges: the window's port with the recorder in front.
    tarvel::SerialPort &port();
    tarvel::ExchangeLog &log() { return log_; }
    // The bounded store the log records into from the start; the log window reads it.
    tarvel::LogLineStore &store() { return store_; }
    // A progress callback that heads each step in the log and then calls `next`.
    std::function<void(const tarvel::ExchangeProgress &)>
    headings(std::function<void(const tarvel::ExchangeProgress &)> next = {});
    // Heads what follows in the log, for an exchange that reports no progress of its own.
    void heading(tarvel::ExchangeProgress::Kind kind, int step = 0, int total = 0,
                 const QString &port = {}, const QString &speed = {});
    // An exchange is over: its last step goes into the log now.
    void exchangeEnded() { log_.flush(); }
    // The idle drain's tick.
    void recordDrain(std::size_t count) { log_.recordDrain(count); }

    // Appends the log to `path` as it happens, password masked; false and why when it cannot.
    bool startTrace(const QString &path, QString &error);

    QMenu *menu() const { return menu_; }
    QAction *showAction() const { return showAction_; }
    QAction *saveAction() const { return saveAction_; }
    QAction *clearAction() const { return clearAction_; }
    // Built on first use.
    ExchangeLogWindow &window();

    // "Журнал обмена": opens the log window, or raises it when it is open.
    void showWindow();
    // "Сохранить журнал…"
    void saveLog();
    // "Очистить журнал"
    void clearLog();
    // A saved log: the header naming the tool, port, device and speed, then the lines, with the
    // password as the log window shows it.
    QString savedText() const;

private:
    class NotingPort;
    // The trace file's first failed write, told once; the exchanges go on without it.
    void traceFailed(const QString &reason);
    QString header() const;

    QMainWindow &form_;
    OperatorDialogs &dialogs_;
    tarvel::ExchangeLog log_;
    tarvel::LogLineStore store_;
    std::unique_ptr<tarvel::TraceFile> trace_;
    std::unique_ptr<NotingPort> port_;
    ExchangeLogWindow *window_ = nullptr;
    QFileDialog *saveDialog_ = nullptr;
    QMenu *menu_;
    QAction *showAction_, *saveAction_, *clearAction_;

    // The port last opened, for the saved log's header: written on the exchange's thread.
    mutable std::mutex openedMutex_;
    std::string openedName_, openedDevice_;
    std::uint32_t openedSpeed_ = 0;
};
