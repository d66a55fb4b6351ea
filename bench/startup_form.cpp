// Start-up probe for the start-up benchmark: the main window's widgets as its form builds them,
// with none of the window's own work (no settings, port list, handlers or exchange thread),
// shown; exits as soon as it is exposed. What Qt's widgets cost, apart from what the tool adds.
#include "app/tform1_form.h"

#include <QApplication>
#include <QMainWindow>
#include <QTest>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvel Print"));
    QMainWindow window;
    TForm1Form form;
    form.setupUi(&window);
    window.show();
    return QTest::qWaitForWindowExposed(&window) ? 0 : 1;
}
