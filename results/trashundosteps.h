#ifndef TRASHUNDOSTEPS_H
#define TRASHUNDOSTEPS_H

#include "binjob.h"
#include "rowflipbatch.h"
#include "trashundo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class ResultsModel;

// "撤销上次移入回收站": the moves to the bin that can be taken back, the last
// one last, up to 100, and the taking back of the last one on a thread of
// its own. Its files come back, their rows are shown again a batch at a
// time, and what stayed in the bin becomes the next step to take back.
class TrashUndoSteps : public QObject
{
    Q_OBJECT

public:
    TrashUndoSteps(ResultsModel *model, QObject *parent);
    // A taking back still going ends after the file in progress, and is
    // waited for.
    ~TrashUndoSteps() override;

    // What one move sent to the bin becomes the last step; nothing where no
    // file can come back, or none went.
    void push(const QList<TrashedRow> &step);
    void clear() { steps.clear(); }
    bool isEmpty() const { return steps.isEmpty(); }
    // The number of files of the last step.
    int lastStepFiles() const { return steps.isEmpty() ? 0 : int(steps.last().size()); }

    // Takes the last step off the list, to take it back.
    void takeLastStep();
    // Takes back the step taken.
    void start();

    bool isRunning() const { return job != nullptr; }
    // Ends the taking back after the file in progress; false when it was
    // not running or already stopping.
    bool stop();
    // The rows are about to go: the taking back ends after the file in
    // progress, untold, and leaves no step.
    void forget();
    // A file moved beside the taking back joins what it leaves to take back.
    void addToStep(const TrashedRow &trashed) { left << trashed; }

signals:
    void progressTextChanged(const QString &text);
    // The taking back ended; note is what the bar adds to the summary when
    // every file came back. A box follows when something stayed.
    void ended(const QString &note);

private:
    void restored(int index, RestoreOutcome outcome);
    void finish(bool stopped);

    QList<QList<TrashedRow>> steps;
    std::unique_ptr<BinJob> job;
    bool stopping = false;
    bool forgotten = false;

    // The step being taken back, and what of it, or of moves beside it,
    // stays to be taken back.
    QList<TrashedRow> rows;
    QList<TrashedRow> left;
    int done = 0;
    UndoTally tally;
    RowFlipBatch flips;
};

#endif
