// Tarvel Print: starts the application and shows the main window.
#include "app/log/exchange_log_keeper.h"
#include "app/tform1.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstdio>
#include <cstring>

#include "operator/operator_texts.h"
#include "platform/shown_text.h"
#include "version.h"

namespace {

const char kUsage[] =
    "usage: tarvel-print [--version | --help] [--trace FILE] [Qt options]\n"
    "Opens the Tarvel Print window: connect to a fiscal register on a serial port, ask for\n"
    "its status and mode, print a sample receipt. Needs a display (or QT_QPA_PLATFORM).\n"
    "\n"
    "  --version     print the version and exit\n"
    "  --help        print this text and exit\n"
    "  --trace FILE  append the exchange log to FILE as it happens, password hidden\n"
    "\n"
    "Exit status: 0 once the window is closed; 2 when the trace FILE cannot be opened;\n"
    "64 for an unknown option or a missing or empty FILE.\n";

// sysexits' EX_USAGE: the command line was wrong.
constexpr int kUsageError = 64;

// --version and --help are answered before QApplication exists, so they work without a
// display. Returns the exit status when one of them was asked for, else -1.
int answerInformationOptions(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::fputs("tarvel-print " TARVEL_VERSION "\n", stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    }
    return -1;
}

QIcon applicationIcon() {
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/tarvel-print-48.png"));
    icon.addFile(QStringLiteral(":/icons/tarvel-print-128.png"));
    return icon;
}

} // namespace

int main(int argc, char *argv[]) {
    if (int status = answerInformationOptions(argc, argv); status >= 0) return status;
    QApplication application(argc, argv);
    // The application title: the task bar's text and the caption of every message box. No
    // application display name: on X11 Qt would append it to the window caption.
    QApplication::setApplicationName(QString::fromUtf8(tarvel::kApplicationTitle));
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
    // Qt has taken its own options out of the arguments by now: whatever is left must be ours.
    if (!parser.parse(QApplication::arguments())) {
        std::fprintf(stderr, "tarvel-print: %s\n%s",
                     tarvel::platform::escapeControls(parser.errorText().toStdString()).c_str(),
                     "Try 'tarvel-print --help'.\n");
        return kUsageError;
    }
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(
            stderr, "tarvel-print: unexpected argument '%s'\nTry 'tarvel-print --help'.\n",
            tarvel::platform::escapeControls(parser.positionalArguments().first().toStdString())
                .c_str());
        return kUsageError;
    }
    if (parser.isSet(trace) && parser.value(trace).isEmpty()) {
        std::fputs("tarvel-print: --trace needs a file name\n", stderr);
        return kUsageError;
    }

    TForm1 window;
    if (parser.isSet(trace)) {
        QString error;
        if (!window.exchangeLog().startTrace(parser.value(trace), error)) {
            std::fprintf(stderr, "tarvel-print: --trace: %s\n", error.toStdString().c_str());
            return 2;
        }
    }
    window.show();
    return QApplication::exec();
}
