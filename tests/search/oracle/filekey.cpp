/*
 * Computes comparison keys the simple way, by hashing a whole file or taking its name. Both public
 * digest functions go through md5OfFile() and differ only in how they treat a failure.
 */
#include "filekey.h"

#include "pathnames.h"

#include <QCryptographicHash>
#include <QFile>

namespace {

// Reading in pieces of 1 MiB keeps memory use flat, however large the file.
constexpr qint64 readPiece = 1 << 20;

struct Md5Outcome
{
    QString digest;
    bool complete = false;
};

Md5Outcome md5OfFile(const QString &path)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    Md5Outcome outcome;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QByteArray buffer(readPiece, Qt::Uninitialized);
        // Stays true only if the file was opened and read to its end.
        outcome.complete = true;
        for (;;) {
            const qint64 got = file.read(buffer.data(), buffer.size());
            if (got < 0) {
                // The digest then covers just the bytes read so far: fileMd5() still returns it,
                // readableFileMd5() returns nothing.
                outcome.complete = false;
                break;
            }
            if (got == 0)
                break;
            hash.addData(QByteArrayView(buffer.constData(), got));
        }
        file.close();
    }
    outcome.digest = QString::fromLatin1(hash.result().toHex());
    return outcome;
}

} // namespace

QString fileMd5(const QString &path)
{
    return md5OfFile(path).digest;
}

std::optional<QString> readableFileMd5(const QString &path)
{
    Md5Outcome outcome = md5OfFile(path);
    if (!outcome.complete)
        return std::nullopt;
    return outcome.digest;
}

// Fills either digest or fileName and leaves the other empty.
FileKey makeFileKey(const QString &path, bool byDigest)
{
    FileKey key;
    key.path = path;
    if (byDigest)
        key.digest = fileMd5(path);
    else
        key.fileName = fileNameOfPath(path);
    return key;
}
