// The window "Журнал обмена": the exchange log's last lines in a read-only fixed-width view that
// follows new lines unless the operator has scrolled up, and the check box that shows the
// password. It keeps the last 100 000 lines and says above them how many older ones dropped off.
// New lines come in batches on a timer, never one by one from the exchange.
#pragma once

#include <QWidget>

#include <cstdint>

#include "exchanges/log/log_line_store.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QTimer;

class ExchangeLogWindow : public QWidget {
    Q_OBJECT
public:
    // Reads `store`, which must outlive the window.
    explicit ExchangeLogWindow(const tarvel::LogLineStore &store, QWidget *parent = nullptr);

    QPlainTextEdit *view() const { return view_; }
    QCheckBox *showPasswordBox() const { return showPassword_; }
    // "… ранние строки отброшены: N" above the lines, once older lines have dropped off.
    QLabel *droppedNote() const { return note_; }
    bool showPassword() const;

    // Takes in what the store has gathered since the last batch.
    void takeNewLines();
    // Shows the store's lines afresh (after the store was cleared, or the mask choice changed).
    void reload();

signals:
    void visibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    bool followsEnd() const;
    void scrollToEnd();
    void showDroppedNote();

    const tarvel::LogLineStore &store_;
    QPlainTextEdit *view_;
    QLabel *note_;
    QCheckBox *showPassword_;
    QTimer *batch_;
    std::uint64_t cursor_ = 0;
    std::uint64_t shownLines_ = 0; // lines in the view
    bool following_ = true;        // the operator has not scrolled up from the last line
    std::uint64_t dropped_ = 0;    // lines gone from the top of the view
};
