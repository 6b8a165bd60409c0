#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "appidentity.h"
#include "dirpathstable.h"
#include "folderdrop.h"
#include "folderrules.h"
#include "notice.h"
#include "pendingrows.h"
#include "popupaccessible.h"
#include "progressaccessible.h"
#include "progresstext.h"
#include "qwdialogsetting.h"
#include "qwdialogshowinfo.h"
#include "resultexportaction.h"
#include "resultlockactions.h"
#include "resultstable.h"
#include "resulttrashcontroller.h"
#include "workerfind.h"

#include <QAction>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

namespace {

const char homePageUrl[] = "https://www.veldaro.com/";
const char helpPageUrl[] = "https://www.veldaro.com/help/dupfinder";

// Beyond this many rows the table would make the program freeze.
const int maxResultRows = 1000;

QString stoppingText()
{
    return QStringLiteral("正在停止…");
}

SearchProgress progressOf(const WorkerFind &worker)
{
    SearchProgress progress;
    progress.stage = worker.stage();
    progress.filesCollected = worker.filesCollected();
    // The read bytes only grow and never pass the total; read before it,
    // they stay within it.
    progress.bytesDigested = worker.bytesDigested();
    progress.bytesToDigest = worker.bytesToDigest();
    progress.groupsStored = worker.groupsStored();
    progress.filesStored = worker.filesStored();
    progress.sameNameOnly = comparesByName(worker.searchSettings());
    return progress;
}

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

    progressTimer = new QTimer(this);
    progressTimer->setInterval(100);
    connect(progressTimer, &QTimer::timeout, this, &MainWindow::showSearchProgress);

    pendingRows = new PendingRows(
        ui->tableWidget, [this](const DupBatchEntry &element) { return addPendingRow(element); },
        this);
    connect(pendingRows, &PendingRows::sliceAdded, this, &MainWindow::onRowsAdded);

    resultTrash = new ResultTrashController(results, this);
    lockActions = new ResultLockActions(results, this);
    connect(resultTrash, &ResultTrashController::busyChanged, lockActions,
            &ResultLockActions::setTrashBusy);
    exportAction = new ResultExportAction(results, this, this);
    connect(resultTrash, &ResultTrashController::busyChanged, exportAction,
            &ResultExportAction::setTrashBusy);
    const auto separator = [this] {
        auto *line = new QAction(this);
        line->setSeparator(true);
        return line;
    };
    results->setMenuActions(resultTrash->menuActions() + QList<QAction *>{separator()}
                            + lockActions->menuActions()
                            + QList<QAction *>{separator(), exportAction->action()});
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
    if (worker) {
        disconnect(worker, nullptr, this, nullptr);
        abandonWorker(worker);
        worker = nullptr;
    }
    delete ui;
}

// The window goes at once, also while the search is in a read that never
// returns (a dead network share): the search is asked to stop and let go
// of, to end on its own. It writes nothing, so nothing is lost.
void MainWindow::closeEvent(QCloseEvent *event)
{
    resultTrash->forget();
    pendingRows->clear();
    if (worker) {
        worker->setStopFlag();
        endSearch(WorkerRelease::LetGo);
    }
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
void MainWindow::addSearchFolder(const QString &folder)
{
    const QString refusal = folderRefusal(folder, dirPaths, QDir::rootPath(), folderNamesIgnoreCase());
    if (!refusal.isEmpty()) {
        showNotice(QStringLiteral("温馨提示"), refusal, QStringLiteral("information"));
        return;
    }

    dirPaths.append(folder);
    const int row = ui->dirPathsTab->rowCount();
    QPushButton *removeBtn = appendDirPathRow(ui->dirPathsTab, folder);
    connect(removeBtn, &QPushButton::clicked, this, [this, row, folder] { removeDirPath(row, folder); });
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
    ui->dirPathsTab->setRowHidden(row, true);
    dirPaths.removeOne(path);
}

void MainWindow::on_settingBtn_clicked()
{
    QWDialogSetting dialog;
    dialog.exec();
}

void MainWindow::on_runBtn_clicked()
{
    // One worker at a time: every notice handled below works on `worker`.
    if (worker || resultTrash->isBusy())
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
    searchRun = searchRun.next();
    lockActions->setFirstFolder(dirPaths.first());

    worker = new WorkerFind(this);
    results->setSameNameOnly(comparesByName(worker->searchSettings()));
    worker->setDirPaths(dirPaths);
    worker->setMode(ui->compAllChk->isChecked() ? QStringLiteral("compAll")
                                                : QStringLiteral("compFirst"));
    connect(worker, &WorkerFind::signalRet, this,
            [this, number = searchRun.number](const MysignalRetType &ret) {
                onSignalRet(number, ret);
            });
    worker->start(QThread::InheritPriority);
    if (!worker->isRunning() && !worker->isFinished()) {
        // The system gave no thread (out of memory or of processes): without
        // one no notice would ever come and the window would wait for ever.
        delete worker;
        worker = nullptr;
        searchRun.phase = SearchPhase::Idle;
        showNotice(QStringLiteral("温馨提示"), QStringLiteral("无法启动查找，系统资源不足，请稍后再试"),
                   QStringLiteral("fail"));
        return;
    }
    keepFocusFrom(ui->runBtn);
    updateSearchActive();
    ui->runBtn->setEnabled(false);
    ui->clearBtn->setEnabled(true);
    progressTimer->start();
}

void MainWindow::on_stopBtn_clicked()
{
    if (resultTrash->isBusy()) {
        resultTrash->stop();
        return;
    }
    if (!worker)
        return;
    // The search itself has ended; only its last rows are still going in.
    if (searchRun.phase == SearchPhase::AddingLastRows) {
        endWithAllRows();
        return;
    }
    searchRun.phase = SearchPhase::Stopping;
    worker->setStopFlag();
    // Until the search ends: a read in progress finishes first.
    ui->progressBar->setFormat(stoppingText());
}

void MainWindow::onSignalRet(quint64 searchNumber, const MysignalRetType &ret)
{
    // Notices still queued from a search that closing the window released,
    // which may come after the next search has started.
    if (!worker || searchNumber != searchRun.number)
        return;
    if (ret.type != QLatin1String("progress")) {
        // A stop is answered at once, with every row still waiting; otherwise
        // the search's last rows go in a slice at a time before it shows as
        // ended. Either way the bar reaches 100 with the last row.
        if (searchRun.phase == SearchPhase::Stopping) {
            endWithAllRows();
        } else {
            searchRun.phase = SearchPhase::AddingLastRows;
            // The last rows may have just gone in with the last notice:
            // releasing a large search is a turn of its own.
            if (pendingRows->isEmpty())
                QTimer::singleShot(0, this, &MainWindow::endAddedSearch);
        }
        return;
    }
    ui->stopBtn->setEnabled(true);
    passParkedFocusTo(ui->stopBtn);
    ui->progressBar->setValue(ui->progressBar->value() + 10);
    const QList<DupBatchEntry> batch = takeNewEntries(worker, maxResultRows);
    // Past the cap nothing more goes in. The first slice may show the cap
    // notice, whose event loop may release the worker: this comes last.
    if (!searchRun.rowCapReached)
        pendingRows->append(batch);
}

// False when the table ran full: the search is asked to stop and the rest of
// the rows taken are dropped.
bool MainWindow::addPendingRow(const DupBatchEntry &element)
{
    if (results->rowCount() >= maxResultRows) {
        if (worker)
            worker->setStopFlag();
        searchRun.rowCapReached = true;
        return false;
    }
    results->addResultRow(searchRun.appendRows ? results->rowCount() : element.row, element.entry);
    return true;
}

void MainWindow::onRowsAdded()
{
    updateSearchActive();
    if (!worker)
        showSummary();
    else if (searchRun.phase == SearchPhase::AddingLastRows && pendingRows->isEmpty())
        // Releasing a large search takes a while of its own: on the next turn.
        QTimer::singleShot(0, this, &MainWindow::endAddedSearch);
    if (!searchRun.rowCapReached || searchRun.rowCapNoticeShown)
        return;
    searchRun.rowCapNoticeShown = true;
    // The box runs an event loop in which the end notice may release the
    // worker, so nothing after it may touch the worker.
    showNotice(QStringLiteral("温馨提示"),
               QStringLiteral("行数已超过") + QString::number(maxResultRows)
                   + QStringLiteral("行，为避免程序卡死，已停止执行。\n"
                                    "您可以先处理现有结果，或缩减查找范围后再运行程序。"),
               QStringLiteral("information"));
}

void MainWindow::endAddedSearch()
{
    // A stop, a clear or a close may have ended it since.
    if (worker && searchRun.phase == SearchPhase::AddingLastRows && pendingRows->isEmpty())
        endSearch();
}

void MainWindow::endWithAllRows()
{
    searchRun.phase = SearchPhase::AddingLastRows;
    pendingRows->flush();
    // The row cap's notice, shown by the last slice, may have ended it.
    if (worker)
        endSearch();
}

void MainWindow::endSearch(WorkerRelease release)
{
    progressTimer->stop();
    searchRun.phase = SearchPhase::Idle;
    keepFocusFrom(ui->stopBtn);
    ui->stopBtn->setEnabled(false);
    ui->progressBar->setValue(100);
    searchRun.stopped = worker->stopRequested();
    searchRun.unreadable = worker->filesUnreadable();
    searchRun.justCreated = worker->itemsJustCreated();
    if (release == WorkerRelease::Wait) {
        freeWorker(worker);
    } else {
        // Its notices still queued must not reach the next search.
        disconnect(worker, nullptr, this, nullptr);
        abandonWorker(worker);
    }
    worker = nullptr;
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
    // Nothing went into the table since "清空": no line to speak of it.
    if (searchRun.appendRows && tally.files == 0 && tally.binnedFiles == 0) {
        ui->progressBar->resetFormat();
        return;
    }
    SearchSummary summary;
    summary.groups = tally.groups;
    summary.files = tally.files;
    summary.duplicateBytes = tally.duplicateBytes;
    summary.binnedFiles = tally.binnedFiles;
    summary.binnedBytes = tally.binnedBytes;
    summary.unreadable = searchRun.unreadable;
    summary.justCreated = searchRun.justCreated;
    summary.sameNameOnly = results->sameNameOnly();
    summary.outcome = searchRun.rowCapReached ? SearchOutcome::RowCapReached
        : searchRun.stopped                   ? SearchOutcome::Stopped
                                              : SearchOutcome::Completed;
    ui->progressBar->setFormat(summaryText(summary, maxResultRows));
}

// The summary follows every row a move hid or an undo showed again; while a
// move runs the bar shows its progress, and the summary comes at its end.
void MainWindow::onShownRowsChanged()
{
    if (!worker && pendingRows->isEmpty() && !resultTrash->isBusy())
        showSummary();
}

void MainWindow::showSearchProgress()
{
    if (!worker || searchRun.phase == SearchPhase::Stopping)
        return;
    SearchProgress progress = progressOf(*worker);
    // The engine sorts again after its digests; the text never steps back.
    if (int(progress.stage) < int(searchRun.shownStage))
        progress.stage = searchRun.shownStage;
    searchRun.shownStage = progress.stage;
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
    if (!QFileInfo(entry.path).isFile()) {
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
    // Rows still waiting belong to the table cleared here.
    pendingRows->clear();
    resultTrash->forget();
    results->clear();
    ui->dirPathsTab->clearContents();
    ui->dirPathsTab->setRowCount(0);
    dirPaths.clear();
    // The value stays; the text no longer speaks of the rows just cleared.
    ui->progressBar->resetFormat();
    if (worker)
        searchRun.appendRows = true;
    // The end notice was waiting for the rows just dropped.
    if (searchRun.phase == SearchPhase::AddingLastRows)
        endSearch();
    updateSearchActive();
}

// Moves to the bin wait until the search has ended and its rows are in.
void MainWindow::updateSearchActive()
{
    const bool active = worker || !pendingRows->isEmpty();
    resultTrash->setSearchActive(active);
    lockActions->setSearchActive(active);
    exportAction->setSearchActive(active);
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
        if (!worker && pendingRows->isEmpty() && results->rowCount() > 0) {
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
