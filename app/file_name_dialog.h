// The file dialog of the sample-receipt menu and of the saved exchange log. A name typed with "*"
// or "?" is a pattern: it filters the list and is never handed over as a file to open or write.
#pragma once

#include <QFileDialog>

class FileNameDialog : public QFileDialog {
public:
    FileNameDialog(QWidget *parent, AcceptMode mode);

    // A name holding a wildcard.
    static bool isPattern(const QString &name);

    void accept() override;
};
