#include "descriptors.h"
#include "mainwindow.h"
#include "programend.h"
#include "toolkittranslation.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // A search keeps many files open at once on many threads.
    raiseDescriptorLimit();
    QApplication app(argc, argv);
    installToolkitTranslation(&app);
    // Lets desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("veldaro-dupfinder"));
    MainWindow window;
    window.show();
    return endProgram(app.exec());
}
