// The presenter's view calls on the main window's widgets.
#include "app/tform1_view.h"

#include "app/display_lines.h"
#include "app/file_name_dialog.h"
#include "app/long_texts.h"
#include "app/window_thread_queue.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

using tarvel::Control;

namespace {

// Takes the presenter's bytes as UTF-8, as toStdString() writes them on the way back, so Cyrillic
// text survives the round trip.
QString qt(const std::string &text) {
    return QString::fromStdString(text);
}

} // namespace

// The timer and the queue become children of the form, which deletes them; the view keeps plain
// pointers and must not be used once the form is gone.
TForm1::View::View(TForm1 &form, OperatorDialogs &dialogs)
    : form_(form), dialogs_(dialogs), timer_(new QTimer(&form)),
      queue_(new WindowThreadQueue(&form)) {}

// Closing is final: the queue has no way to reopen, so a postToWindowThread() after this drops its
// call silently.
void TForm1::View::closeQueue() {
    queue_->close();
}

// N2 and N3 are menu actions, not widgets, so they fall to the null default and callers handle
// them by name. Caption gives the form itself, so enabling or a tooltip set on it applies to the
// whole window.
QWidget *TForm1::View::widget(Control control) const {
    switch (control) {
    case Control::ComboBox1:
        return form_.ComboBox1;
    case Control::ComboBox2:
        return form_.ComboBox2;
    case Control::Edit33:
        return form_.Edit33;
    case Control::Button4:
        return form_.Button4;
    case Control::Button12:
        return form_.Button12;
    case Control::Button15:
        return form_.Button15;
    case Control::Button2:
        return form_.Button2;
    case Control::Button48:
        return form_.Button48;
    case Control::Memo1:
        return form_.Memo1;
    case Control::Memo2:
        return form_.Memo2;
    case Control::StatusPanel0:
        return form_.StatusPanel0;
    case Control::StatusPanel1:
        return form_.StatusPanel1;
    case Control::Caption:
        return &form_;
    default:
        return nullptr;
    }
}

// Searches widget() backwards, so a new control has to be added to this list as well as to the
// switch. Caption is left out, and the form itself comes back as Other.
Control TForm1::View::control(const QWidget *widget) const {
    for (Control c : {Control::ComboBox1, Control::ComboBox2, Control::Edit33, Control::Button4,
                      Control::Button12, Control::Button15, Control::Button2, Control::Button48,
                      Control::Memo1, Control::Memo2, Control::StatusPanel0, Control::StatusPanel1})
        if (this->widget(c) == widget) return c;
    return Control::Other;
}

std::string TForm1::View::text(Control control) const {
    QWidget *shown = widget(control);
    if (control == Control::Caption) return form_.windowTitle().toStdString();
    // Comes before the QLabel branch because setText() writes this panel through showElided(); its
    // text is read back with wholeText() rather than from the label.
    if (control == Control::StatusPanel0) return wholeText(*form_.StatusPanel0).toStdString();
    if (auto *box = qobject_cast<QComboBox *>(shown)) return box->currentText().toStdString();
    if (auto *edit = qobject_cast<QLineEdit *>(shown)) return edit->text().toStdString();
    if (auto *button = qobject_cast<QPushButton *>(shown)) return button->text().toStdString();
    if (auto *label = qobject_cast<QLabel *>(shown)) return label->text().toStdString();
    if (auto *memo = qobject_cast<QPlainTextEdit *>(shown)) {
        // The raw text keeps every character as typed (a no-break space stays one).
        QString text = memo->document()->toRawText();
        // Qt's raw text parts paragraphs with U+2029 and soft breaks with U+2028; both become a
        // plain newline, so two paragraphs "a" and "b" read as "a\nb".
        text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
        return text.toStdString();
    }
    // The actions have no widget, so every cast above gave null and control falls through to here.
    if (control == Control::N2) return form_.N2->text().toStdString();
    if (control == Control::N3) return form_.N3->text().toStdString();
    return {};
}

// A control with no branch here, N2 and N3 among them, is left as it is. The status panel again
// has to come before the general label case.
void TForm1::View::setText(Control control, const std::string &text) {
    QWidget *shown = widget(control);
    if (control == Control::Caption)
        form_.setWindowTitle(qt(text));
    else if (control == Control::StatusPanel0)
        showElided(*form_.StatusPanel0, qt(text));
    else if (auto *box = qobject_cast<QComboBox *>(shown))
        showStart(*box, qt(text));
    else if (auto *edit = qobject_cast<QLineEdit *>(shown))
        edit->setText(qt(text));
    else if (auto *button = qobject_cast<QPushButton *>(shown))
        button->setText(qt(text));
    else if (auto *label = qobject_cast<QLabel *>(shown))
        label->setText(qt(text));
    else if (auto *memo = qobject_cast<QPlainTextEdit *>(shown))
        text.empty() ? memo->clear() : memo->setPlainText(qt(text));
}

void TForm1::View::showChoice(Control control, const std::string &text) {
    auto *box = qobject_cast<QComboBox *>(widget(control));
    if (!box) return;
    const QString shown = qt(text);
    // An exact, case-sensitive match selects the list's own item, so the current index follows the
    // text; a text not in the list is only shown, not added.
    const int index = box->findText(shown);
    if (index >= 0)
        box->setCurrentIndex(index);
    else
        showStart(*box, shown);
}

void TForm1::View::addChoice(Control control, const std::string &text) {
    auto *box = qobject_cast<QComboBox *>(widget(control));
    if (!box || box->findText(qt(text)) >= 0) return;
    // Adding the first item of an empty list would replace the text the box shows.
    const QString shown = box->currentText();
    box->addItem(qt(text));
    // With an empty list and "COM7" shown, adding "COM3" makes it the current item and changes the
    // text; the comparison notices and puts "COM7" back. With items already there the text
    // normally stays, and the box is not touched.
    if (box->currentText() != shown) showStart(*box, shown);
}

void TForm1::View::setEnabled(Control control, bool enabled) {
    if (control == Control::N2) return form_.N2->setEnabled(enabled);
    if (control == Control::N3) return form_.N3->setEnabled(enabled);
    if (QWidget *shown = widget(control)) shown->setEnabled(enabled);
}

bool TForm1::View::enabled(Control control) const {
    if (control == Control::N2) return form_.N2->isEnabled();
    if (control == Control::N3) return form_.N3->isEnabled();
    QWidget *shown = widget(control);
    // Qt also reports a widget as disabled while its parent is, so this can be false after
    // setEnabled(true). A control without a widget counts as disabled.
    return shown && shown->isEnabled();
}

void TForm1::View::setReadOnly(Control control, bool readOnly) {
    // Only the memos react; for a line edit or a combo box the call does nothing.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(widget(control))) memo->setReadOnly(readOnly);
}

void TForm1::View::setToolTip(Control control, const std::string &text) {
    QWidget *shown = widget(control);
    if (!shown) return;
    // A tooltip renders what looks like markup; a port name typed with markup is escaped so it
    // shows as typed. Plain sentences stay plain for screen readers.
    const QString tip = qt(text);
    // The paragraph tag makes the tip rich text, in which the escaped brackets are drawn as the
    // characters typed.
    shown->setToolTip(Qt::mightBeRichText(tip)
                          ? QStringLiteral("<p>") + tip.toHtmlEscaped() + QStringLiteral("</p>")
                          : tip);
}

void TForm1::View::setFocus(Control control) {
    // This reason leaves a line edit's selection alone, where a tab or shortcut reason would
    // select all its text.
    if (QWidget *shown = widget(control)) shown->setFocus(Qt::OtherFocusReason);
}

Control TForm1::View::focus() const {
    // The form remembers its focused child even while another window is active, so the answer does
    // not depend on the window being in front. A disabled child counts as None.
    const QWidget *focused = form_.focusWidget();
    if (!focused || !focused->isEnabled()) return Control::None;
    return control(focused);
}

std::vector<std::string> TForm1::View::displayLines(Control control) {
    std::vector<std::string> lines;
    // The leading :: is needed: inside the class the plain name finds this method, not the free
    // function.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(widget(control)))
        for (const QString &line : ::displayLines(*memo))
            lines.push_back(line.toStdString());
    return lines;
}

void TForm1::View::selectText(Control control, int line, int column) {
    auto *memo = qobject_cast<QPlainTextEdit *>(widget(control));
    if (!memo) return;
    // Walked over the raw text, whose positions are the document's, with the line breaks
    // counted as text() counts them.
    const QString text = memo->document()->toRawText();
    int atLine = 1, atColumn = 1;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\n') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            if (atLine == line) return; // the line is shorter than that
            ++atLine;
            atColumn = 1;
            continue;
        }
        // A character outside the basic plane takes two UTF-16 units but counts as one column;
        // both units are selected together and skipped together below.
        const int length =
            c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
        if (atLine == line && atColumn == column) {
            QTextCursor cursor(memo->document());
            cursor.setPosition(i);
            cursor.setPosition(i + length, QTextCursor::KeepAnchor);
            memo->setTextCursor(cursor);
            memo->ensureCursorVisible();
            return;
        }
        i += length - 1;
        ++atColumn;
    }
}

void TForm1::View::showProgress(int value, int maximum, const std::string &format) {
    // The range goes first because the bar ignores a value outside it: moving from a maximum of 10
    // to 500, a value of 40 set earlier would be lost. A maximum of 0 turns the bar into a busy
    // indicator.
    form_.SearchProgress->setRange(0, maximum);
    form_.SearchProgress->setValue(value);
    form_.SearchProgress->setFormat(qt(format));
    form_.SearchProgress->show();
}

void TForm1::View::hideProgress() {
    form_.SearchProgress->hide();
}

void TForm1::View::message(const std::string &caption, const std::string &text, Icon icon) {
    dialogs_.message(&form_, qt(caption), qt(text),
                     icon == Icon::Error ? OperatorDialogs::Icon::Error
                                         : OperatorDialogs::Icon::None);
}

QFileDialog &TForm1::View::fileDialog(tarvel::FileDialog which) {
    // A pointer to the owner's pointer lets one building step below serve all three dialogs; the
    // log dialog's is kept in the view, the other two in the form.
    QFileDialog **dialog = &saveLogDialog_;
    const char *name = "SaveLogDialog";
    QFileDialog::AcceptMode mode = QFileDialog::AcceptSave;
    if (which == tarvel::FileDialog::OpenDialog1) {
        dialog = &form_.OpenDialog1;
        name = "OpenDialog1";
        mode = QFileDialog::AcceptOpen;
    } else if (which == tarvel::FileDialog::SaveDialog1) {
        dialog = &form_.SaveDialog1;
        name = "SaveDialog1";
    }
    if (!*dialog) {
        *dialog = new FileNameDialog(&form_, mode);
        (*dialog)->setObjectName(name);
    }
    return **dialog;
}

std::optional<tarvel::ChosenFile> TForm1::View::chooseFile(tarvel::FileDialog which) {
    QFileDialog &dialog = fileDialog(which);
    if (!dialogs_.runFileDialog(dialog)) return std::nullopt;
    const QString name = dialogs_.chosenFile(dialog);
    // The flag rests on the wording of the selected filter, which must start with the Russian word
    // for "any"; the filter texts and this prefix have to change together.
    return tarvel::ChosenFile{name.toStdString(),
                              dialog.selectedNameFilter().startsWith(QStringLiteral("Любой"))};
}

void TForm1::View::rememberFile(tarvel::FileDialog which, const std::string &name) {
    // Builds the dialog if it does not exist yet, so a call during start-up pays the cost that
    // building on first use puts off.
    fileDialog(which).selectFile(qt(name));
}

void TForm1::View::setTimerInterval(int ms) {
    timer_->setInterval(ms);
}

void TForm1::View::startTimer() {
    timer_->start();
}

void TForm1::View::stopTimer() {
    timer_->stop();
}

void TForm1::View::postToWindowThread(std::function<void()> call) {
    // The call never runs inside this one, even when posted from the window's own thread; it waits
    // for the queue's turn.
    queue_->post(std::move(call));
}

int TForm1::View::doubleClickIntervalMs() const {
    return QApplication::doubleClickInterval();
}

void TForm1::View::exchangeFinished() {
    // Named through form_, since the bare name would be this method calling itself.
    emit form_.exchangeFinished();
}
