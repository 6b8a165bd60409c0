/*
 * Words the outcomes of moves to the bin and back and shows them through showNotice under one
 * title. The texts for bulk moves and undos come from their own helpers; only askBulkTrash reads
 * the answer.
 */
#include "trashnotices.h"

#include "bulktrash.h"
#include "notice.h"
#include "pathform.h"
#include "resultsmodel.h"
#include "trashundo.h"

#include <QMessageBox>

namespace {

const QString noticeTitle = QStringLiteral("温馨提示");

} // namespace

QString binMoveFailedText(const QString &path, const QString &whyNot)
{
    const QString text = QStringLiteral("移入回收站失败：") + shownPath(path);
    // arg works on the suffix alone, so a %1 within the path stays as it is.
    return whyNot.isEmpty() ? text : text + QStringLiteral("（%1）").arg(whyNot);
}

void tellRowTrashResult(const QString &path, const RowTrashResult &result)
{
    // Other outcomes, such as Moved, show no box.
    if (result.outcome == RowTrashOutcome::Failed)
        showNotice(noticeTitle, binMoveFailedText(path, result.whyNot), QStringLiteral("fail"));
    else if (result.outcome == RowTrashOutcome::Changed)
        showNotice(noticeTitle,
                   QStringLiteral("文件在查找之后已更改或已不存在，未移入回收站：")
                       + shownPath(path),
                   QStringLiteral("information"));
}

RowTrashResult trashResultRow(ResultsModel &model, int row)
{
    // Read before the move, so the notice names the path the row had at the start.
    const DupEntry entry = model.entry(row);
    const RowTrashResult result = trashRowFile(model, row);
    tellRowTrashResult(entry.path, result);
    return result;
}

void tellHeldRowLock()
{
    showNotice(noticeTitle, heldRowLockText(), QStringLiteral("information"));
}

void tellHeldRowTrash()
{
    showNotice(noticeTitle, heldRowTrashText(), QStringLiteral("information"));
}

void tellNothingToBulkTrash()
{
    showNotice(noticeTitle, QStringLiteral("没有可移入回收站的未锁定文件"),
               QStringLiteral("information"));
}

bool askBulkTrash(int files, qint64 bytes, bool sameNameOnly)
{
    // Any answer but Yes counts as no.
    return showNotice(noticeTitle, bulkTrashQuestion(files, bytes, sameNameOnly),
                      QStringLiteral("question"))
        == QMessageBox::Yes;
}

void tellBulkTrashEnd(const BulkTrashTally &tally)
{
    showNotice(noticeTitle, bulkTrashSummary(tally),
               tally.failed == 0 ? QStringLiteral("success") : QStringLiteral("fail"));
}

void tellUndoEnd(const UndoTally &tally)
{
    // TrashUndoSteps calls this only when some file did not come back, so it is not shown as a
    // success.
    showNotice(noticeTitle, undoSummary(tally), QStringLiteral("information"));
}
