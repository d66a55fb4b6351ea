// Runs a handler when the operator changes the text of an editable combo box: by typing, by
// picking from its list, by keys or the wheel. Texts the program sets never run it, and neither
// does a key or a pick that leaves the text as it was.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QComboBox;

class OperatorChangeWatch : public QObject {
public:
    // Watches the box for as long as the box lives.
    OperatorChangeWatch(QComboBox *box, std::function<void()> onChange);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void textMayHaveChanged();

    QComboBox *box_;
    std::function<void()> onChange_;
    // The text as the operator's latest key, click, wheel turn or drop found it.
    QString before_;
};
