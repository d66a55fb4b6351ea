// Tarvel Print: starts the application and shows the main window.
#include "app/exchange_journal.h"
#include "app/tform1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>

namespace {

QIcon applicationIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tarvel-print-48.png"));
    icon.addFile(QStringLiteral(":/icons/tarvel-print-128.png"));
    return icon;
}

} // namespace

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    // No application display name: on X11 Qt would append it to the window caption.
    QApplication::setApplicationName(kApplicationTitle);
    QApplication::setOrganizationName(QStringLiteral("Tarvel"));
    // The base name of the installed desktop entry, so the desktop pairs the window with it.
    QApplication::setDesktopFileName(QStringLiteral("tarvel-print"));
    QApplication::setWindowIcon(applicationIcon());

    // The window speaks Russian whatever the locale, so Qt's own dialogs (the file dialogs) do
    // too, where Qt's Russian translations are installed; without them they stay English.
    QTranslator qtRussian;
    if (qtRussian.load(QStringLiteral("qtbase_ru"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtRussian);

    // "--trace FILE" appends every exchange's log to FILE as it happens, password masked.
    QCommandLineParser parser;
    const QCommandLineOption trace(QStringLiteral("trace"),
                                   QStringLiteral("Append the exchange log to FILE."),
                                   QStringLiteral("FILE"));
    parser.addOption(trace);
    parser.parse(QApplication::arguments());

    TForm1 window;
    if (parser.isSet(trace)) {
        QString error;
        if (!window.exchangeJournal().startTrace(parser.value(trace), error)) {
            std::fprintf(stderr, "tarvel-print: --trace: %s\n", error.toLocal8Bit().constData());
            return 2;
        }
    }
    window.show();
    return QApplication::exec();
}
