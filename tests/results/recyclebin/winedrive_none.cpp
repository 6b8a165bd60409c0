#include "winedrive.h"

#include <QTest>

// No wine here to map a drive: the tests that need one skip.

WineDrive::WineDrive(unsigned int, const QString &) {}

WineDrive::~WineDrive() = default;

void WineDrive::addRowsWithoutBin()
{
    QTest::addColumn<uint>("type");
    QTest::addColumn<QString>("why");
    QTest::newRow("Windows only") << 0u << QString();
}

FileOnWineDrive::FileOnWineDrive(unsigned int, const QString &, const QString &, const QByteArray &)
    : skip(QStringLiteral("the drive types of Windows"))
{
}
