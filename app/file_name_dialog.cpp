// The dialog starts on the text filter with the pattern "*.txt" in its name box. Typing another
// pattern lists only the files it matches; only a real name confirms the dialog.
#include "app/file_name_dialog.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>

namespace {

// "*.*" means every file, names without a dot too.
QStringList listPatterns(const QString &typed) {
    QStringList patterns = typed.split(';', Qt::SkipEmptyParts);
    for (QString &pattern : patterns) {
        pattern = pattern.trimmed();
        if (pattern == QStringLiteral("*.*")) pattern = QStringLiteral("*");
    }
    patterns.removeAll(QString());
    return patterns;
}

} // namespace

FileNameDialog::FileNameDialog(QWidget *parent, AcceptMode mode) : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(mode);
    // A typed name of a file that does not exist is accepted; opening it then says so.
    setFileMode(QFileDialog::AnyFile);
    // The list shows each entry's label only, so the entry for any file can carry the pattern
    // "*" after the label the operator reads: Qt's "*.*" would hide names without a dot.
    setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = {QStringLiteral("Текстовый (*.txt) (*.txt)"),
                                 QStringLiteral("Любой файл (*.*) (*)")};
    setNameFilters(filters);
    selectNameFilter(filters.first());
    selectFile(QStringLiteral("*.txt"));
}

bool FileNameDialog::isPattern(const QString &name) {
    return name.contains('*') || name.contains('?');
}

void FileNameDialog::accept() {
    auto *nameBox = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QString pattern = nameBox ? nameBox->text().trimmed() : QString();
    if (!isPattern(pattern)) {
        const QStringList files = selectedFiles();
        pattern = files.isEmpty() ? QString() : QFileInfo(files.first()).fileName();
        if (!isPattern(pattern)) {
            QFileDialog::accept();
            return;
        }
    }
    // A pattern, possibly behind a folder: go to the folder, list what the pattern matches and
    // leave the pattern alone in the name box.
    const QFileInfo typed(directory().absoluteFilePath(pattern));
    const QString folder = typed.path();
    if (isPattern(folder)) return;
    if (QFileInfo(folder).isDir()) setDirectory(folder);
    if (auto *model = findChild<QFileSystemModel *>())
        model->setNameFilters(listPatterns(typed.fileName()));
    if (nameBox)
        nameBox->setText(typed.fileName());
    else
        selectFile(typed.fileName());
}
