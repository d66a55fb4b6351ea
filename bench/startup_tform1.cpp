// Start-up probe for the start-up benchmark: the tool's main window, shown; exits as soon as the
// window is exposed. It starts as tarvel-print's main() does: the font configuration loads
// beside the application object.
#include "app/font_warm_up.h"
#include "app/tform1.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTest>

int main(int argc, char **argv) {
    const FontConfigLoad fontConfig;
    QApplication application(argc, argv);
    // Qt frees the font configuration as the application object goes: its load is over by then.
    const auto fontConfigLoaded = qScopeGuard([] { FontConfigLoad::wait(); });
    QApplication::setApplicationName(QStringLiteral("Tarvel Print"));
    TForm1 window;
    window.show();
    return QTest::qWaitForWindowExposed(&window) ? 0 : 1;
}
