// Start-up probe for the start-up benchmark: the smallest Qt window there is, a bare QWidget,
// shown; exits as soon as it is exposed. The yardstick for the tool's own start.
#include <QApplication>
#include <QTest>
#include <QWidget>

int main(int argc, char **argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.show();
    return QTest::qWaitForWindowExposed(&window) ? 0 : 1;
}
