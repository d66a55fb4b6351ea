// The box's text is noted as each of the operator's inputs reaches the box, its line edit or its
// list; the signals that follow an input run the handler only when the text then differs.
#include "app/operator_change.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>

OperatorChangeWatch::OperatorChangeWatch(QComboBox *box, std::function<void()> onChange)
    : QObject(box), box_(box), onChange_(std::move(onChange)), before_(box->currentText()) {
    QObject *watched[] = {box, box->lineEdit(), box->view(), box->view()->viewport()};
    for (QObject *object : watched)
        if (object) object->installEventFilter(this);
    connect(box, &QComboBox::activated, this, &OperatorChangeWatch::textMayHaveChanged);
    if (QLineEdit *edit = box->lineEdit())
        connect(edit, &QLineEdit::textEdited, this, &OperatorChangeWatch::textMayHaveChanged);
}

bool OperatorChangeWatch::eventFilter(QObject *, QEvent *event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
    case QEvent::InputMethod:
    case QEvent::Drop:
        before_ = box_->currentText();
        break;
    default:
        break;
    }
    return false;
}

void OperatorChangeWatch::textMayHaveChanged() {
    const QString now = box_->currentText();
    if (now == before_) return;
    before_ = now;
    onChange_();
}
