#include "recyclebin.h"

// The shell keeps its own records: each file is one move there.
QList<bool> moveAllToRecycleBin(const QStringList &paths, QList<BinnedFile> *binned,
                                const BinMoveGate &mayMove, QStringList *whyNot)
{
    QList<bool> moved;
    if (binned)
        binned->clear();
    if (whyNot)
        whyNot->clear();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        BinnedFile went;
        QString why;
        moved << ((!mayMove || mayMove(i)) && moveToRecycleBin(paths.at(i), &went, &why));
        if (binned)
            *binned << went;
        if (whyNot)
            *whyNot << why;
    }
    return moved;
}
