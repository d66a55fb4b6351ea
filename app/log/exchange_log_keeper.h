// The exchange log as the main window shows it: the menu "Журнал" and the log window, over the
// presenter's log (operator/log_keeper.h), which records, traces and saves.
#pragma once

#include <QObject>
#include <QString>

#include "operator/log_keeper.h"

class ExchangeLogWindow;
class QAction;
class QMainWindow;
class QMenu;

class ExchangeLogKeeper : public QObject {
    Q_OBJECT
public:
    // Adds the menu "Журнал" to `form`'s menu bar; `keeper` outlives this.
    ExchangeLogKeeper(QMainWindow &form, tarvel::LogKeeper &keeper);
    ~ExchangeLogKeeper() override;

    tarvel::ExchangeLog &log() { return keeper_.log(); }
    // The bounded store the log records into from the start; the log window reads it.
    tarvel::LogLineStore &store() { return keeper_.store(); }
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
    // "Сохранить журнал…", the password as the log window shows it.
    void saveLog();
    // "Очистить журнал"
    void clearLog();
    // A saved log, the password as the log window shows it.
    QString savedText() const;

signals:
    // Esc in the log window: the running exchange stops, as Esc in the main window stops it.
    void escapePressed();

private:
    bool passwordShown() const;

    QMainWindow &form_;
    tarvel::LogKeeper &keeper_;
    ExchangeLogWindow *window_ = nullptr;
    QMenu *menu_;
    QAction *showAction_, *saveAction_, *clearAction_;
};
