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
    int status = 0;
    {
        // Its end waits for a move to the bin to end after the file in
        // progress, before the process may end.
        MainWindow window;
        window.show();
        status = app.exec();
    }
    return endProgram(status);
}
