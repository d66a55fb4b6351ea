// The real message boxes and file dialogs.
#include "app/operator_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

void QtDialogs::message(QWidget *parent, const QString &caption, const QString &text, Icon icon) {
    QMessageBox box(icon == Icon::Error ? QMessageBox::Critical : QMessageBox::NoIcon, caption,
                    text, QMessageBox::Ok, parent);
    // The button reads "OK" everywhere: Qt's GNOME and GTK themes would label it "&OK", and a
    // translation could change it.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    // Texts carry what the operator typed (a speed, a file name): shown as typed, never as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtDialogs::runFileDialog(QFileDialog &dialog) {
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
}

QString QtDialogs::chosenFile(QFileDialog &dialog) {
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}
