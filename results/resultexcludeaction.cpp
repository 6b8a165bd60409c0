/*
 * Adds a folder to the saved excluded folders and hides its rows in the results table. The folder
 * is taken from the row the menu opens on and used later, when the queued pick runs. Control then
 * goes through a yes/no question, a fresh read of the settings, a save if the list changed, and
 * last the hiding, so a failure on the way leaves the rows as they were. The two flags set from
 * outside switch the action off and are tested both before and after the question.
 */
#include "resultexcludeaction.h"

#include "folderrules.h"
#include "lockrules.h"
#include "notice.h"
#include "resultsmodel.h"
#include "resultstable.h"
#include "searchsettings.h"

#include <QAction>
#include <QDir>
#include <QMessageBox>

namespace {

const QString noticeTitle = QStringLiteral("温馨提示");

// "/" separators and no trailing "/", except for a root ("/", "C:/").
QString plainFolder(const QString &folder)
{
    QString plain = QDir::fromNativeSeparators(folder);
    // "C:/Photos//" becomes "C:/Photos", while the size test keeps "/" and the ":/" test keeps
    // "C:/": without its slash neither would name the root any more.
    while (plain.size() > 1 && plain.endsWith(QLatin1Char('/'))
           && !plain.endsWith(QLatin1String(":/")))
        plain.chop(1);
    return plain;
}

} // namespace

QStringList withExcludedFolder(const QStringList &folders, const QString &folder, bool ignoreCase)
{
    const QString added = plainFolder(folder);
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const QString &listed : folders) {
        // Returning the list unchanged is what lets excludeFolder see, by comparing the two lists,
        // that there is nothing to save.
        if (plainFolder(listed).compare(added, cs) == 0)
            return folders;
    }
    return folders + QStringList{added};
}

QList<int> shownRowsInFolder(const ResultsModel &model, const QString &folder, bool ignoreCase)
{
    QList<int> rows;
    const QString plain = plainFolder(folder);
    // An empty folder would turn into the prefix "/" and match every path that starts with one.
    if (plain.isEmpty())
        return rows;
    // The closing slash keeps "C:/Photos" from matching "C:/Photos2/a.jpg". A root already ends in
    // one and gets no second.
    const QString prefix = plain.endsWith(QLatin1Char('/')) ? plain : plain + QLatin1Char('/');
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QString path = QDir::fromNativeSeparators(model.entry(row).path);
        if (!model.isHidden(row) && path.size() > prefix.size() && path.startsWith(prefix, cs))
            rows << row;
    }
    return rows;
}

ResultExcludeAction::ResultExcludeAction(ResultsTable *results, QObject *parent)
    : QObject(parent)
    , results(results)
    , excludeAction(new QAction(QStringLiteral("排除此文件夹"), this))
{
    excludeAction->setObjectName(QStringLiteral("excludeFolder"));
    // Queued, as every pick of the menu: it runs once the menu has closed.
    connect(
        excludeAction, &QAction::triggered, this, [this] { excludeFolder(menuFolder); },
        Qt::QueuedConnection);
    if (results)
        connect(results, &ResultsTable::menuOpening, this, [this](int row) {
            menuFolder =
                this->results ? folderOfPath(this->results->model()->entry(row).path) : QString();
        });
    updateAction();
}

void ResultExcludeAction::setSearchActive(bool active)
{
    searchActive = active;
    updateAction();
}

void ResultExcludeAction::setTrashBusy(bool busy)
{
    trashBusy = busy;
    updateAction();
}

void ResultExcludeAction::excludeFolder(const QString &folder)
{
    if (!canAct() || folder.isEmpty())
        return;
    const QString shown = QDir::toNativeSeparators(folder);
    if (showNotice(noticeTitle,
                   QStringLiteral("确定排除此文件夹吗？\n%1\n以后的查找将跳过此文件夹及其子文件夹，"
                                  "表中此文件夹中的文件将被隐藏。")
                       .arg(shown),
                   QStringLiteral("question"))
        != QMessageBox::Yes)
        return;
    // The box ran an event loop: a search may have started, or the table
    // gone, in the meantime.
    if (!canAct())
        return;
    const bool ignoreCase = folderNamesIgnoreCase();
    // Read only after the answer, so the folder joins the list as the file holds it at that
    // moment.
    SettingsReading reading = readSearchSettings();
    // Written back, the defaults would stand for whatever the user had there.
    if (reading.damaged) {
        showNotice(noticeTitle,
                   QStringLiteral("设置文件已损坏，未能排除此文件夹：") + shown
                       + QStringLiteral("\n请先在“更多设置”中保存设置。"),
                   QStringLiteral("information"));
        return;
    }
    const QStringList folders =
        withExcludedFolder(reading.settings.excludeFolders, folder, ignoreCase);
    // A folder already listed needs no write, but its rows are still hidden below.
    if (folders != reading.settings.excludeFolders) {
        reading.settings.excludeFolders = folders;
        if (!saveSearchSettings(reading.settings)) {
            showNotice(noticeTitle, QStringLiteral("无法保存设置文件，未能排除此文件夹：") + shown,
                       QStringLiteral("fail"));
            return;
        }
    }
    ResultsModel *model = results->model();
    model->setRowsHidden(shownRowsInFolder(*model, folder, ignoreCase), true);
}

bool ResultExcludeAction::canAct() const
{
    // The QPointer turns null when the table is destroyed, so this test also holds after the
    // question box.
    return results && results->model() && !searchActive && !trashBusy;
}

void ResultExcludeAction::updateAction()
{
    const bool enabled = !searchActive && !trashBusy;
    // Only a bin move with no search running gets a reason; otherwise the tooltip falls back to
    // the action's text.
    const QString why = !enabled && trashBusy && !searchActive
        ? QStringLiteral("正在移入回收站或撤销，完成或终止之后才能排除文件夹")
        : QString();
    excludeAction->setEnabled(enabled);
    excludeAction->setToolTip(why.isEmpty() ? excludeAction->text() : why);
    excludeAction->setStatusTip(why);
}
