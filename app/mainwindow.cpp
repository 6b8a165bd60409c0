#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "appidentity.h"
#include "dirpathstable.h"
#include "folderdrop.h"
#include "folderrules.h"
#include "notice.h"
#include "pathform.h"
#include "pathstatus.h"
#include "pendingrows.h"
#include "popupaccessible.h"
#include "progressaccessible.h"
#include "progresstext.h"
#include "qwdialogsetting.h"
#include "qwdialogshowinfo.h"
#include "resultexcludeaction.h"
#include "resultexportaction.h"
#include "resultlockactions.h"
#include "resultorderactions.h"
#include "resultstable.h"
#include "resulttrashcontroller.h"
#include "searchsession.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QIcon>
#include <QPushButton>
#include <QUrl>

namespace {

const char homePageUrl[] = "https://www.veldaro.com/";
const char helpPageUrl[] = "https://www.veldaro.com/help/dupfinder";

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    installProgressBarAccessible();
    installPopupMenuAccessible();
    ui->setupUi(this);
    setWindowTitle(appIdentityValue(QStringLiteral("appName")));
    setWindowIcon(QIcon(appIdentityValue(QStringLiteral("headIcon"))));

    setupDirPathsTable(ui->dirPathsTab);
    auto *folderDrop = new FolderDrop(ui->dirPathsTab);
    connect(folderDrop, &FolderDrop::dropped, this, &MainWindow::addDroppedFolders);

    results = new ResultsTable(ui->tableWidget, this);
    connect(results, &ResultsTable::detailsRequested, this, &MainWindow::showFileInfo);

    ui->progressBar->setValue(0);
    ui->clearBtn->setEnabled(false);
    ui->stopBtn->setEnabled(false);

    session = new SearchSession(this);
    connect(session, &SearchSession::noticed, this, &MainWindow::onSearchNoticed);
    connect(session, &SearchSession::rowsReady, this, &MainWindow::onRowsReady);
    connect(session, &SearchSession::rowCapReached, this, &MainWindow::onRowCapReached);
    connect(session, &SearchSession::progressChanged, this, &MainWindow::showSearchProgress);
    connect(session, &SearchSession::finished, this, &MainWindow::onSearchFinished);

    // The session holds rows to its cap: every row handed over has room.
    pendingRows = new PendingRows(
        ui->tableWidget,
        [this](const DupBatchEntry &element) {
            results->addResultRow(element.row, element.entry);
            return true;
        },
        this);
    connect(pendingRows, &PendingRows::sliceAdded, this, &MainWindow::onRowsAdded);
    connect(session, &SearchSession::allRowsDue, pendingRows, &PendingRows::flush);

    resultTrash = new ResultTrashController(results->model(), this);
    lockActions = new ResultLockActions(results, this);
    connect(resultTrash, &ResultTrashController::busyChanged, lockActions,
            &ResultLockActions::setTrashBusy);
    exportAction = new ResultExportAction(results, this, this);
    connect(resultTrash, &ResultTrashController::busyChanged, exportAction,
            &ResultExportAction::setTrashBusy);
    excludeAction = new ResultExcludeAction(results, this);
    connect(resultTrash, &ResultTrashController::busyChanged, excludeAction,
            &ResultExcludeAction::setTrashBusy);
    orderActions = new ResultOrderActions(results->model(), this);
    connect(resultTrash, &ResultTrashController::busyChanged, orderActions,
            &ResultOrderActions::setTrashBusy);
    const auto separator = [this] {
        auto *line = new QAction(this);
        line->setSeparator(true);
        return line;
    };
    results->setMenuActions(
        resultTrash->menuActions() + QList<QAction *>{separator()} + lockActions->menuActions()
        + QList<QAction *>{separator(), excludeAction->action(), separator()}
        + orderActions->menuActions() + QList<QAction *>{separator(), exportAction->action()});
    connect(results, &ResultsTable::trashRequested, resultTrash, &ResultTrashController::trashRow);
    addAction(resultTrash->undoAction()); // Ctrl+Z anywhere in the window
    connect(resultTrash, &ResultTrashController::busyChanged, this, &MainWindow::onTrashBusy);
    connect(resultTrash, &ResultTrashController::progressTextChanged, ui->progressBar,
            &QProgressBar::setFormat);
    connect(results, &ResultsTable::shownRowsChanged, this, &MainWindow::onShownRowsChanged);
}

MainWindow::~MainWindow()
{
    // Its rows would go into a table on its way out.
    delete pendingRows;
    pendingRows = nullptr;
    // A search still running is let go of, and tells the window nothing.
    disconnect(session, nullptr, this, nullptr);
    delete session;
    session = nullptr;
    delete ui;
}

// The window goes at once, also while the search is in a read that never
// returns (a dead network share): the search is asked to stop and let go
// of, to end on its own. It writes nothing, so nothing is lost.
void MainWindow::closeEvent(QCloseEvent *event)
{
    resultTrash->forget();
    pendingRows->clear();
    session->abandon();
    QMainWindow::closeEvent(event);
}

void MainWindow::on_addDirBtn_clicked()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("选择文件夹"), QDir::currentPath(), QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty())
        addSearchFolder(chosen);
}

// The rules of the folder list, or the notice that refuses the folder.
void MainWindow::addSearchFolder(const QString &given)
{
    const QString folder = internalPath(given);
    const QString refusal =
        folderRefusal(folder, dirPaths, QDir::rootPath(), folderNamesIgnoreCase());
    if (!refusal.isEmpty()) {
        showNotice(QStringLiteral("温馨提示"), refusal, QStringLiteral("information"));
        return;
    }

    dirPaths.append(folder);
    const int row = ui->dirPathsTab->rowCount();
    QPushButton *removeBtn = appendDirPathRow(ui->dirPathsTab, folder);
    connect(removeBtn, &QPushButton::clicked, this,
            [this, row, folder] { removeDirPath(row, folder); });
}

// Each folder in the order dropped, as "添加文件夹" adds it; then a word on
// the files, which are no folders to search.
void MainWindow::addDroppedFolders(const QStringList &folders, int others)
{
    for (const QString &folder : folders)
        addSearchFolder(folder);
    if (others > 0)
        showNotice(QStringLiteral("温馨提示"),
                   QStringLiteral("已忽略拖入的 %1 个文件：只能添加文件夹").arg(others),
                   QStringLiteral("information"));
}

void MainWindow::removeDirPath(int row, const QString &path)
{
    // Rows stay in the table so that every other row's button keeps its index.
    hideDirPathRow(ui->dirPathsTab, row);
    dirPaths.removeOne(path);
}

void MainWindow::on_settingBtn_clicked()
{
    QWDialogSetting dialog;
    dialog.exec();
}

void MainWindow::on_runBtn_clicked()
{
    // One search at a time; files going to the bin keep the table as it is.
    if (session->isActive() || resultTrash->isBusy())
        return;
    if (dirPaths.isEmpty()) {
        showNotice(QStringLiteral("温馨提示"), QStringLiteral("请先选择文件夹"),
                   QStringLiteral("information"));
        return;
    }
    if (dirPaths.size() == 1 && ui->compFirstChk->isChecked()) {
        showNotice(QStringLiteral("温馨提示"), QStringLiteral("文件夹对比需至少添加两个文件夹"),
                   QStringLiteral("information"));
        return;
    }

    // Rows a stopped search left waiting belong to the table cleared here.
    pendingRows->clear();
    resultTrash->forget();
    results->removeRows();
    ui->progressBar->setValue(0);
    ui->progressBar->resetFormat();
    rowCapNoticeDue = false;
    lockActions->setFirstFolder(dirPaths.first());

    const QString mode =
        ui->compAllChk->isChecked() ? QStringLiteral("compAll") : QStringLiteral("compFirst");
    if (!session->start(dirPaths, mode)) {
        showNotice(QStringLiteral("温馨提示"),
                   QStringLiteral("无法启动查找，系统资源不足，请稍后再试"),
                   QStringLiteral("fail"));
        return;
    }
    // Its rows come by queued notices, after this.
    results->setSameNameOnly(session->sameNameOnly());
    keepFocusFrom(ui->runBtn);
    updateSearchActive();
    ui->runBtn->setEnabled(false);
    ui->clearBtn->setEnabled(true);
}

void MainWindow::on_stopBtn_clicked()
{
    if (resultTrash->isBusy()) {
        resultTrash->stop();
        return;
    }
    session->stop();
    // Until the search ends: a read in progress finishes first.
    if (session->state() == SessionState::Stopping)
        ui->progressBar->setFormat(stoppingText());
}

void MainWindow::onSearchNoticed()
{
    ui->stopBtn->setEnabled(true);
    passParkedFocusTo(ui->stopBtn);
    // After "清空" the bar stays where the clear left it.
    if (!session->rowsForgotten())
        ui->progressBar->setValue(ui->progressBar->value() + 10);
}

void MainWindow::onRowsReady(const QList<DupBatchEntry> &rows)
{
    pendingRows->append(rows);
}

void MainWindow::onRowCapReached()
{
    rowCapNoticeDue = true;
    // Otherwise after the slice that puts the last of them in.
    if (pendingRows->isEmpty())
        showRowCapNotice();
}

void MainWindow::onRowsAdded()
{
    updateSearchActive();
    if (!session->isActive())
        showSummary();
    if (!pendingRows->isEmpty())
        return;
    session->rowsShown();
    showRowCapNotice();
}

void MainWindow::showRowCapNotice()
{
    if (!rowCapNoticeDue)
        return;
    rowCapNoticeDue = false;
    // The box runs an event loop in which the search may end, so nothing
    // after it may count on the search still running.
    showNotice(QStringLiteral("温馨提示"),
               QStringLiteral("行数已超过") + QString::number(session->rowCap())
                   + QStringLiteral("行，为避免程序卡死，已停止执行。\n"
                                    "您可以先处理现有结果，或缩减查找范围后再运行程序。"),
               QStringLiteral("information"));
}

void MainWindow::onSearchFinished()
{
    keepFocusFrom(ui->stopBtn);
    ui->stopBtn->setEnabled(false);
    ui->progressBar->setValue(100);
    showSummary();
    ui->runBtn->setEnabled(true);
    updateSearchActive();
    passParkedFocusTo(ui->runBtn);
}

// Shown at the end, again after each slice of rows that a stopped search
// left waiting, and after every move to the bin and back: it speaks of what
// the table holds, which after the row cap or a "清空" is less than the
// search stored.
void MainWindow::showSummary()
{
    const ResultsTally tally = results->tally();
    const SearchEnd &end = session->lastEnd();
    // Nothing went into the table since "清空": no line to speak of it.
    if (end.rowsForgotten && tally.files == 0 && tally.binnedFiles == 0 && tally.groupsGone == 0) {
        ui->progressBar->resetFormat();
        return;
    }
    SearchSummary summary;
    summary.groups = tally.groups;
    summary.files = tally.files;
    summary.duplicateBytes = tally.duplicateBytes;
    summary.binnedFiles = tally.binnedFiles;
    summary.binnedBytes = tally.binnedBytes;
    summary.groupsGone = tally.groupsGone;
    summary.unreadable = end.unreadable;
    summary.undecodable = end.undecodable;
    summary.unreadableFolders = end.unreadableFolders;
    summary.justCreated = end.justCreated;
    summary.settingsDamaged = end.settingsDamaged;
    summary.sameNameOnly = results->sameNameOnly();
    summary.outcome = end.outcome;
    ui->progressBar->setFormat(summaryText(summary, session->rowCap()));
}

// The summary follows every row a move hid or an undo showed again; while a
// move runs the bar shows its progress, and the summary comes at its end.
void MainWindow::onShownRowsChanged()
{
    if (!session->isActive() && pendingRows->isEmpty() && !resultTrash->isBusy())
        showSummary();
}

void MainWindow::showSearchProgress(const SearchProgress &progress)
{
    ui->progressBar->setFormat(progressText(progress));
}

// Called before `leaving` is disabled: the toolkit would hand its focus to
// the next widget in the chain, "退出", where one more Space quits.
void MainWindow::keepFocusFrom(QWidget *leaving)
{
    if (focusWidget() != leaving)
        return;
    ui->tableWidget->setFocus(Qt::OtherFocusReason);
    focusParked = true;
}

void MainWindow::passParkedFocusTo(QWidget *target)
{
    // Unless the user has moved the focus since.
    if (focusParked && focusWidget() == ui->tableWidget && target->isEnabled())
        target->setFocus(Qt::OtherFocusReason);
    focusParked = false;
}

void MainWindow::showFileInfo(const DupEntry &entry)
{
    // A file gone since the search would show as empty and dated 1970; this
    // says what a double click on its path says.
    if (!pathStatus(entry.path).isFile()) {
        showNotice(QStringLiteral("温馨提示"), QStringLiteral("文件不存在"),
                   QStringLiteral("information"));
        return;
    }
    QWDialogShowInfo dialog;
    dialog.setEntry(entry);
    dialog.exec();
}

void MainWindow::on_clearBtn_clicked()
{
    if (resultTrash->isBusy())
        return;
    // Rows still waiting belong to the table cleared here, and so does the
    // row cap's notice they were to bring.
    pendingRows->clear();
    rowCapNoticeDue = false;
    resultTrash->forget();
    results->clear();
    ui->dirPathsTab->clearContents();
    ui->dirPathsTab->setRowCount(0);
    dirPaths.clear();
    // The value stays; the text no longer speaks of the rows just cleared.
    ui->progressBar->resetFormat();
    // A search still running runs on, but nothing of it may come after.
    session->forgetRows();
    updateSearchActive();
}

// Moves to the bin wait until the search has ended and its rows are in.
void MainWindow::updateSearchActive()
{
    const bool active = session->isActive() || !pendingRows->isEmpty();
    resultTrash->setSearchActive(active);
    lockActions->setSearchActive(active);
    exportAction->setSearchActive(active);
    excludeAction->setSearchActive(active);
    orderActions->setSearchActive(active);
}

// While files go to the bin or come back, the table must keep its rows and
// "终止" ends the move.
void MainWindow::onTrashBusy(bool busy)
{
    if (busy) {
        formatBeforeTrash = ui->progressBar->format();
        keepFocusFrom(ui->runBtn);
        keepFocusFrom(ui->clearBtn);
    } else {
        ui->progressBar->setFormat(formatBeforeTrash);
        // Rows went or came back: the summary counts them again.
        if (!session->isActive() && pendingRows->isEmpty() && results->rowCount() > 0) {
            showSummary();
            const QString note = resultTrash->closingNote();
            if (!note.isEmpty())
                ui->progressBar->setFormat(ui->progressBar->format() + QStringLiteral("，") + note);
        }
        keepFocusFrom(ui->stopBtn);
    }
    ui->runBtn->setEnabled(!busy);
    ui->clearBtn->setEnabled(!busy);
    ui->stopBtn->setEnabled(busy);
    passParkedFocusTo(busy ? ui->stopBtn : ui->runBtn);
}

void MainWindow::on_actOpenWebsite_triggered()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(homePageUrl)));
}

void MainWindow::on_actOpenHelpUrl_triggered()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(helpPageUrl)));
}
