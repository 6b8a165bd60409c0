#ifndef WINEDRIVE_H
#define WINEDRIVE_H

#include <QByteArray>
#include <QString>

#include <optional>

// A drive letter of wine's prefix, mapped for the object's life to a folder
// through wine's mount manager, as its drive settings map one: a network or
// removable drive that a test can write files to. Only Windows under wine
// maps one (winedrive_win.cpp); elsewhere isMapped() is false and the tests
// that need one skip.
class WineDrive
{
public:
    // type: a drive type as GetDriveTypeW answers it (DRIVE_REMOTE,
    // DRIVE_REMOVABLE).
    WineDrive(unsigned int type, const QString &folder);
    // Takes the letter away again.
    ~WineDrive();
    WineDrive(const WineDrive &) = delete;
    WineDrive &operator=(const WineDrive &) = delete;

    bool isMapped() const { return mapped; }
    QString root() const { return QString(QChar(letter)) + QStringLiteral(":/"); }

    // Adds the rows ("type", "why") of tests over the drives without a bin:
    // a network and a removable drive with the reason a move is refused
    // with, or on other systems one row whose test skips.
    static void addRowsWithoutBin();

private:
    char16_t letter = 0;
    bool mapped = false;
};

// A file on a drive of the given type, mapped to folder for the object's
// life: what a test of a drive without a bin starts from. Only under wine;
// skipReason() says why there is none where the test must skip (another
// system, no drive mapped), failure() what went wrong where it must fail
// (the drive answers another type, the file could not be written).
class FileOnWineDrive
{
public:
    FileOnWineDrive(unsigned int type, const QString &folder, const QString &name,
                    const QByteArray &content);

    QString skipReason() const { return skip; }
    QString failure() const { return failed; }
    QString path() const { return filePath; }

private:
    std::optional<WineDrive> drive;
    QString skip;
    QString failed;
    QString filePath;
};

#endif
