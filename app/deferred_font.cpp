// The memo's font given on its first show: the Show event comes before the first layout and
// paint of the shown editor, so it never shows in another font.
#include "app/deferred_font.h"

#include <QEvent>
#include <QWidget>

DeferredFont::DeferredFont(QWidget *widget, const QFont &font)
    : QObject(widget), widget_(widget), font_(font) {
    widget->installEventFilter(this);
}

void DeferredFont::setWhenShown(QWidget *widget, const QFont &font) {
    if (widget->isVisible()) {
        widget->setFont(font);
        return;
    }
    new DeferredFont(widget, font);
}

void DeferredFont::apply(QWidget &widget) {
    if (auto *waiting = widget.findChild<DeferredFont *>(QString(), Qt::FindDirectChildrenOnly))
        waiting->give();
}

bool DeferredFont::eventFilter(QObject *watched, QEvent *event) {
    if (watched == widget_ && event->type() == QEvent::Show) give();
    return false;
}

// Once given, the font is the widget's own: the watch stops (and stays, idle, until the widget
// goes, so no deletion is pending when the program exits first).
void DeferredFont::give() {
    if (given_) return;
    given_ = true;
    widget_->removeEventFilter(this);
    widget_->setFont(font_);
}
