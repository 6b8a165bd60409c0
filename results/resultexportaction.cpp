#include "resultexportaction.h"

#include "notice.h"
#include "pathform.h"
#include "resultsexport.h"
#include "resultsmodel.h"
#include "resultstable.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString csvFilter = QStringLiteral("CSV 文件 (*.csv)");
const QString jsonFilter = QStringLiteral("JSON 文件 (*.json)");

} // namespace

ResultExportAction::ResultExportAction(ResultsTable *results, QWidget *dialogParent,
                                       QObject *parent)
    : QObject(parent)
    , results(results)
    , dialogParent(dialogParent)
    , exportAction(new QAction(QStringLiteral("导出结果…"), this))
{
    // Queued: a pick from the menu runs once the menu has closed.
    connect(exportAction, &QAction::triggered, this, &ResultExportAction::exportResults,
            Qt::QueuedConnection);
    updateAction();
}

void ResultExportAction::setSearchActive(bool active)
{
    searchActive = active;
    updateAction();
}

void ResultExportAction::setTrashBusy(bool busy)
{
    trashBusy = busy;
    updateAction();
}

void ResultExportAction::exportResults()
{
    if (!canAct())
        return;
    // Read now: the rows as they were when the user asked.
    const QList<ExportRow> rows = shownRowsForExport(*results->model());
    QString filter = csvFilter;
    QString path =
        QFileDialog::getSaveFileName(dialogParent, QStringLiteral("导出结果"),
                                     QDir::current().filePath(QStringLiteral("重复文件.csv")),
                                     csvFilter + QStringLiteral(";;") + jsonFilter, &filter);
    if (path.isEmpty())
        return;
    // A name without an extension gets the one of the chosen type.
    if (QFileInfo(path).suffix().isEmpty())
        path += filter == jsonFilter ? QStringLiteral(".json") : QStringLiteral(".csv");
    const QByteArray bytes = exportFormatOf(path) == ExportFormat::Json
        ? exportJson(rows, results->sameNameOnly())
        : exportCsv(rows);
    QString error;
    if (!writeExportFile(path, bytes, &error)) {
        showNotice(QStringLiteral("温馨提示"),
                   QStringLiteral("导出失败：%1\n%2").arg(shownPath(path), error),
                   QStringLiteral("fail"));
        return;
    }
    showNotice(QStringLiteral("温馨提示"),
               QStringLiteral("已导出 %1 个文件：%2").arg(rows.size()).arg(shownPath(path)),
               QStringLiteral("success"));
}

bool ResultExportAction::canAct() const
{
    return results && results->model() && !searchActive && !trashBusy;
}

void ResultExportAction::updateAction()
{
    exportAction->setEnabled(!searchActive && !trashBusy);
}
