// The program as its main() starts it, then an export of 64 KB to the path
// given, under the file-size limit its parent set: writes the reason of the
// failure on stdout and ends with 1, or "written" and 0.
#include "programstart.h"
#include "resultsexport.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    prepareProcess();
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 3;
    QString error;
    const bool written =
        writeExportFile(QFile::decodeName(argv[1]), QByteArray(64 * 1024, 'x'), &error);
    std::fputs(written ? "written" : error.toUtf8().constData(), stdout);
    return written ? 0 : 1;
}
