// Start-up probe for the start-up benchmark: the tool's main window, shown; exits as soon as the
// window is exposed.
#include "app/tform1.h"

#include <QApplication>
#include <QTest>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarvel Print"));
    TForm1 window;
    window.show();
    return QTest::qWaitForWindowExposed(&window) ? 0 : 1;
}
