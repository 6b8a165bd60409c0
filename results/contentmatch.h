#ifndef CONTENTMATCH_H
#define CONTENTMATCH_H

#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QStringList>

// Whether a file's content equals, byte for byte, that of any of some other
// files, read a piece at a time so that large files do not hold the event
// loop: each call goes on for about the time it is given.
class ContentMatch
{
public:
    enum class Answer { NotYet, Same, Different };

    ContentMatch(const QString &path, const QStringList &others);

    // Reads on for about msecs (at least one piece), or until the answer is
    // known. A file that cannot be read equals nothing.
    Answer compare(int msecs);

private:
    bool openNext();
    Answer step();

    QString path;
    QFile file;
    QFile other;
    QStringList candidates;
    QByteArray mine;
    QByteArray theirs;
    bool comparing = false;
};

#endif
