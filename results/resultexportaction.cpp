/*
 * Saves the shown rows of the results table to a file the user picks. The rows are collected
 * before the dialog opens, the dialog's answer is turned into a path and a format, and the rows
 * become bytes in memory before one call writes them. A notice then reports either the error or
 * the number of files. Two flags set from outside switch the action off, and exportResults tests
 * them again when it starts.
 */
#include "resultexportaction.h"

#include "notice.h"
#include "pathform.h"
#include "resultsexport.h"
#include "resultsmodel.h"
#include "resultstable.h"
#include "savedialogextension.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

const QString csvFilter = QStringLiteral("CSV 文件 (*.csv)");
const QString jsonFilter = QStringLiteral("JSON 文件 (*.json)");

QString extensionOf(ExportFormat format)
{
    return format == ExportFormat::Json ? QStringLiteral(".json") : QStringLiteral(".csv");
}

ExportFormat otherThan(ExportFormat format)
{
    return format == ExportFormat::Json ? ExportFormat::Csv : ExportFormat::Json;
}

bool endsWithExtension(const QString &name, ExportFormat format)
{
    return name.endsWith(extensionOf(format), Qt::CaseInsensitive);
}

} // namespace

ExportTarget exportTargetFor(const QString &chosen, ExportFormat chosenType,
                             bool dialogAddsExtension)
{
    QString path = chosen;
    const QString added = extensionOf(chosenType);
    // With CSV chosen, "a.json.csv" is cut to "a.json", which the loop below then takes as JSON.
    // "a.csv" would be cut to "a", which has no other extension left, and so stays whole.
    if (dialogAddsExtension && endsWithExtension(path, chosenType)) {
        const QString typed = path.left(path.size() - added.size());
        if (endsWithExtension(typed, otherThan(chosenType)))
            path = typed;
    }
    // The name is tested before the chosen type counts, so "a.json" is JSON even with CSV chosen.
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Json}) {
        if (endsWithExtension(path, format))
            return {path, format};
    }
    // A name with an extension of its own is kept as typed.
    return {QFileInfo(path).suffix().isEmpty() ? path + added : path, chosenType};
}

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
    // Starts as CSV, and the dialog overwrites it with the filter picked. Anything but the JSON
    // filter counts as CSV below.
    QString filter = csvFilter;
    const QString chosen =
        QFileDialog::getSaveFileName(dialogParent, QStringLiteral("导出结果"),
                                     QDir::current().filePath(QStringLiteral("重复文件.csv")),
                                     csvFilter + QStringLiteral(";;") + jsonFilter, &filter);
    // The dialog gives back an empty name when it is cancelled.
    if (chosen.isEmpty())
        return;
    const ExportTarget target =
        exportTargetFor(chosen, filter == jsonFilter ? ExportFormat::Json : ExportFormat::Csv,
                        saveDialogAddsExtension());
    const QString &path = target.path;
    const QByteArray bytes = target.format == ExportFormat::Json
        ? exportJson(rows, results->sameNameOnly())
        : exportCsv(rows);
    QString error;
    if (!writeExportFile(path, bytes, &error)) {
        // Both values go in with one arg call, so a "%2" inside the path is not taken for a
        // placeholder.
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
    // The pick is queued, so a search or a bin move may begin between the click and the run.
    return results && results->model() && !searchActive && !trashBusy;
}

void ResultExportAction::updateAction()
{
    exportAction->setEnabled(!searchActive && !trashBusy);
}
