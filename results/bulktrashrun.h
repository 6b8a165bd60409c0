#ifndef BULKTRASHRUN_H
#define BULKTRASHRUN_H

#include "binjob.h"
#include "bulktrash.h"
#include "bulktrashmove.h"
#include "rowflipbatch.h"
#include "trashundo.h"

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <memory>

class ResultsModel;

// "将所有未锁定的文件移入回收站" as it runs: asks first, takes a copy of the
// rows to move and holds their groups' rows, moves the files on a thread of
// its own, hides the rows of the files that went a batch at a time, and
// tells at the end what it did. One run at a time.
class BulkTrashRun : public QObject
{
    Q_OBJECT

public:
    BulkTrashRun(ResultsModel *model, QObject *parent);
    // A run still going ends after the file in progress, and is waited for.
    ~BulkTrashRun() override;

    // Whether the user wants the files moved; false, once told, when there
    // is none. The box runs an event loop.
    bool confirm();
    // Copies the rows as they are now: the move reads nothing of the table.
    // Their groups' rows are held until it ends.
    void takeRows();
    // Moves the files taken.
    void start();

    bool isRunning() const { return job != nullptr; }
    // Ends the run after the file in progress; false when it was not running
    // or already stopping.
    bool stop();
    // The rows are about to go: the run ends after the file in progress,
    // untold, and what it did cannot be taken back.
    void forget();
    // A file moved beside the run joins what it leaves to take back.
    void addToStep(const TrashedRow &trashed) { step << trashed; }

signals:
    void progressTextChanged(const QString &text);
    // The run ended; step is what it sent to the bin, to be taken back
    // (empty once forgotten). Its closing notice follows.
    void ended(const QList<TrashedRow> &step);

private:
    void reached(int index);
    void decided(const QList<BulkFileResult> &results);
    void count(const BulkFileResult &result);
    void finish();
    void holdRows(bool hold);
    QString progressText() const;

    QPointer<ResultsModel> model;
    std::unique_ptr<BinJob> job;
    bool sameNameOnly = false;
    bool stopping = false;
    bool forgotten = false;

    // Per file its row and entry, in the move's order, each with its group's
    // kept files (handed to the move as it starts), and the rows of those
    // groups.
    QList<BulkMoveFile> files;
    QList<QList<DupEntry>> kept;
    QList<QPersistentModelIndex> rows;
    QList<QPersistentModelIndex> held;
    int done = 0;
    int at = 0;
    BulkTrashTally tally;
    QList<TrashedRow> step;
    RowFlipBatch flips;
};

#endif
