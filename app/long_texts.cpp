// Long texts in short controls.
#include "app/long_texts.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

const char kWholeText[] = "tarvelWholeText";

class StartInView : public QObject {
public:
    explicit StartInView(QLineEdit *edit) : QObject(edit), edit_(edit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == edit_ && event->type() == QEvent::FocusOut) edit_->setCursorPosition(0);
        return false;
    }

private:
    QLineEdit *edit_;
};

} // namespace

void showElided(QLabel &label, const QString &whole) {
    label.setProperty(kWholeText, whole);
    const int room = label.contentsRect().width() - 2 * label.margin() - label.indent();
    const QString shown = label.fontMetrics().elidedText(whole, Qt::ElideMiddle, room);
    label.setText(shown);
    const bool cut = shown != whole;
    label.setToolTip(cut ? whole.toHtmlEscaped() : QString());
    label.setAccessibleName(cut ? whole : QString());
}

QString wholeText(const QLabel &label) {
    const QVariant whole = label.property(kWholeText);
    return whole.isValid() ? whole.toString() : label.text();
}

void showStart(QComboBox &box, const QString &text) {
    box.setEditText(text);
    if (QLineEdit *edit = box.lineEdit(); edit && !edit->hasFocus()) edit->setCursorPosition(0);
}

void keepStartInView(QComboBox &box) {
    if (QLineEdit *edit = box.lineEdit()) edit->installEventFilter(new StartInView(edit));
}
