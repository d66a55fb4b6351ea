// Tarvel Print: starts the application and shows the main window.
#include "app/tform1.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(kApplicationTitle);
    TForm1 window;
    window.show();
    return QApplication::exec();
}
