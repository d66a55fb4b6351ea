// Long texts in short controls.
#include "app/long_texts.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

namespace {

const char kWholeText[] = "tarvelWholeText";
const char kShownText[] = "tarvelShownText";

// The box hands its focus events to its line edit itself, past any filter on the line edit:
// the box's own are watched.
class StartInView : public QObject {
public:
    StartInView(QComboBox *box, QLineEdit *edit) : QObject(box), box_(box), edit_(edit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == box_ && event->type() == QEvent::FocusOut) edit_->setCursorPosition(0);
        return false;
    }

private:
    QComboBox *box_;
    QLineEdit *edit_;
};

} // namespace

void showElided(QLabel &label, const QString &whole) {
    label.setProperty(kWholeText, whole);
    const int room = label.contentsRect().width() - 2 * label.margin() - label.indent();
    const QString shown = label.fontMetrics().elidedText(whole, Qt::ElideMiddle, room);
    label.setText(shown);
    label.setProperty(kShownText, shown);
    const bool cut = shown != whole;
    label.setToolTip(cut ? whole.toHtmlEscaped() : QString());
    label.setAccessibleName(cut ? whole : QString());
}

QString wholeText(const QLabel &label) {
    // A text set on the label otherwise is its own whole text.
    if (label.property(kShownText).toString() != label.text()) return label.text();
    return label.property(kWholeText).toString();
}

void showStart(QComboBox &box, const QString &text) {
    box.setEditText(text);
    if (QLineEdit *edit = box.lineEdit()) edit->setCursorPosition(0);
}

void keepStartInView(QComboBox &box) {
    if (QLineEdit *edit = box.lineEdit()) box.installEventFilter(new StartInView(&box, edit));
}
