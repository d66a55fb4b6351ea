// Plays the operator at the modal dialogs the window opens (real message boxes and file
// dialogs): each step gets the next modal dialog once it shows, from inside that dialog's own
// event loop. A dialog its step left open, or one no step was written for, is noted and closed,
// so no test ever waits on a dialog.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

namespace tarvel::testing {

class ModalDriver {
public:
    ModalDriver() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }
    ModalDriver(const ModalDriver &) = delete;
    ModalDriver &operator=(const ModalDriver &) = delete;

    void then(std::function<void(QWidget *)> step) { steps_.push_back(std::move(step)); }
    bool allStepsRan() const { return steps_.empty(); }

    // Dialogs no step expected, and dialogs a step left open.
    std::vector<QString> unexpected;

private:
    static QString describe(QWidget *modal) {
        QString text = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) text += ": " + box->text();
        return text;
    }
    static void dismiss(QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    }
    void poll() {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || busy_) return;
        busy_ = true; // a step may turn the event loop itself
        if (steps_.empty()) {
            unexpected.push_back(describe(modal));
            dismiss(modal);
        } else {
            std::function<void(QWidget *)> step = std::move(steps_.front());
            steps_.pop_front();
            step(modal);
            if (QApplication::activeModalWidget() == modal && modal->isVisible()) {
                unexpected.push_back("left open: " + describe(modal));
                dismiss(modal);
            }
        }
        busy_ = false;
    }

    QTimer timer_;
    std::deque<std::function<void(QWidget *)>> steps_;
    bool busy_ = false;
};

} // namespace tarvel::testing
