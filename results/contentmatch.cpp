#include "contentmatch.h"

#include "pathstatus.h"

#include <algorithm>

namespace {

const qint64 pieceBytes = 1024 * 1024;

} // namespace

ContentMatch::ContentMatch(const QString &path, const QStringList &others)
    : path(path)
    , candidates(others)
{
}

ContentMatch::Answer ContentMatch::compare(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const Answer answer = step();
        if (answer != Answer::NotYet || timer.elapsed() >= msecs)
            return answer;
    }
}

// Opens the next file of the same size as this one, both read from the start.
bool ContentMatch::openNext()
{
    other.close();
    file.close();
    // Each reached as the search reached it, also past the length of one
    // call of the system.
    while (!candidates.isEmpty()) {
        const QString otherPath = candidates.takeFirst();
        if (pathStatus(otherPath).size != pathStatus(path).size)
            continue;
        if (!openFileForReading(&file, path))
            return false;
        if (openFileForReading(&other, otherPath)) {
            // A byte more than a small file holds shows its end in one read.
            const qint64 piece = qMin(pieceBytes, file.size() + 1);
            mine.resize(piece);
            theirs.resize(piece);
            return true;
        }
        file.close();
    }
    return false;
}

ContentMatch::Answer ContentMatch::step()
{
    if (!comparing) {
        if (!openNext())
            return Answer::Different;
        comparing = true;
    }
    const qint64 got = file.read(mine.data(), mine.size());
    const qint64 gotOther = other.read(theirs.data(), theirs.size());
    const bool same = got >= 0 && got == gotOther
        && std::equal(mine.constData(), mine.constData() + got, theirs.constData());
    if (same && got > 0)
        return Answer::NotYet;
    comparing = false;
    // Both at their end together, every piece alike.
    if (same)
        return Answer::Same;
    return candidates.isEmpty() ? Answer::Different : Answer::NotYet;
}
