// The one seam for everything modal the window shows: message boxes and the two file dialogs.
// The tool uses QtDialogs; window tests put a recorder in its place, so no test waits on a
// modal dialog.
#pragma once

#include <QString>

class QFileDialog;
class QWidget;

class OperatorDialogs {
public:
    enum class Icon { None, Error };
    virtual ~OperatorDialogs() = default;
    // A modal box with the single button "OK".
    virtual void message(QWidget *parent, const QString &caption, const QString &text,
                         Icon icon) = 0;
    // Runs the file dialog; true when the operator confirmed a file name.
    virtual bool runFileDialog(QFileDialog &dialog) = 0;
    // The file name the operator confirmed in the dialog that just ran.
    virtual QString chosenFile(QFileDialog &dialog) = 0;
};

class QtDialogs : public OperatorDialogs {
public:
    void message(QWidget *parent, const QString &caption, const QString &text, Icon icon) override;
    bool runFileDialog(QFileDialog &dialog) override;
    QString chosenFile(QFileDialog &dialog) override;
};
