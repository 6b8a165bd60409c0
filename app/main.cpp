#include "mainwindow.h"
#include "programend.h"
#include "programstart.h"
#include "toolkittranslation.h"

#include <QApplication>

int main(int argc, char **argv)
{
    prepareProcess();
    QApplication app(argc, argv);
    installToolkitTranslation(&app);
    // Lets desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("veldaro-dupfinder"));
    MainWindow window;
    window.show();
    return endProgram(app.exec());
}
