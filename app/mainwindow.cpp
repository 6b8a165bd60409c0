#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "appidentity.h"
#include "dirpathstable.h"
#include "folderrules.h"
#include "notice.h"
#include "pendingrows.h"
#include "progresstext.h"
#include "qwdialogsetting.h"
#include "qwdialogshowinfo.h"
#include "resultactions.h"
#include "resultstable.h"
#include "workerfind.h"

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
    return progress;
}

} // namespace

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    setWindowTitle(appIdentityValue(QStringLiteral("appName")));
    setWindowIcon(QIcon(appIdentityValue(QStringLiteral("headIcon"))));

    setupDirPathsTable(ui->dirPathsTab);

    columnKeys = resultColumnKeys();
    setupResultsTable(ui->tableWidget, columnKeys);
    connect(ui->tableWidget, &QTableWidget::customContextMenuRequested, this,
            &MainWindow::showResultMenu);
    connect(ui->tableWidget, &QTableWidget::itemDoubleClicked, this, &MainWindow::openResult);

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
}

MainWindow::~MainWindow()
{
    // Its rows would go into a table on its way out.
    delete pendingRows;
    pendingRows = nullptr;
    if (worker) {
        worker->setStopFlag();
        freeWorker(worker);
        worker = nullptr;
    }
    delete ui;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    pendingRows->clear();
    if (worker) {
        worker->setStopFlag();
        endSearch();
    }
    QMainWindow::closeEvent(event);
}

void MainWindow::on_addDirBtn_clicked()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("选择文件夹"), QDir::currentPath(), QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return;
    const QString refusal = folderRefusal(chosen, dirPaths, QDir::rootPath());
    if (!refusal.isEmpty()) {
        showNotice(QStringLiteral("温馨提示"), refusal, QStringLiteral("information"));
        return;
    }

    dirPaths.append(chosen);
    const int row = ui->dirPathsTab->rowCount();
    QPushButton *removeBtn = appendDirPathRow(ui->dirPathsTab, chosen);
    connect(removeBtn, &QPushButton::clicked, this, [this, row, chosen] { removeDirPath(row, chosen); });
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
    if (worker)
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
    ui->tableWidget->clearContents();
    ui->tableWidget->setRowCount(0);
    ui->progressBar->setValue(0);
    ui->progressBar->resetFormat();
    rowCapReached = false;
    rowCapNoticeShown = false;
    stopPressed = false;
    endWhenAdded = false;
    searchStopped = false;
    appendRows = false;
    shownStage = SearchStage::NotStarted;
    clearShownCounts();

    worker = new WorkerFind(this);
    worker->setDirPaths(dirPaths);
    worker->setMode(ui->compAllChk->isChecked() ? QStringLiteral("compAll")
                                                : QStringLiteral("compFirst"));
    connect(worker, &WorkerFind::signalRet, this, &MainWindow::onSignalRet);
    worker->start(QThread::InheritPriority);
    ui->runBtn->setEnabled(false);
    ui->clearBtn->setEnabled(true);
    progressTimer->start();
}

void MainWindow::on_stopBtn_clicked()
{
    if (!worker)
        return;
    // The search itself has ended; only its last rows are still going in.
    if (endWhenAdded) {
        endSearch();
        return;
    }
    stopPressed = true;
    worker->setStopFlag();
}

void MainWindow::onSignalRet(const MysignalRetType &ret)
{
    // Notices still queued from a search that closing the window released.
    if (!worker)
        return;
    if (ret.type != QLatin1String("progress")) {
        // A stop is answered at once; otherwise the search's last rows go in
        // before it shows as ended.
        if (pendingRows->isEmpty() || stopPressed)
            endSearch();
        else
            endWhenAdded = true;
        return;
    }
    ui->stopBtn->setEnabled(true);
    ui->progressBar->setValue(ui->progressBar->value() + 10);
    const QList<DupBatchEntry> batch = takeNewEntries(worker, maxResultRows);
    // Past the cap nothing more goes in. The first slice may show the cap
    // notice, whose event loop may release the worker: this comes last.
    if (!rowCapReached)
        pendingRows->append(batch);
}

// False when the table ran full: the search is asked to stop and the rest of
// the rows taken are dropped.
bool MainWindow::addPendingRow(const DupBatchEntry &element)
{
    if (ui->tableWidget->rowCount() >= maxResultRows) {
        if (worker)
            worker->setStopFlag();
        rowCapReached = true;
        return false;
    }
    addResultRow(appendRows ? ui->tableWidget->rowCount() : element.row, element.entry);
    countShownRow(element.entry);
    return true;
}

void MainWindow::onRowsAdded()
{
    if (!worker)
        showSummary();
    else if (endWhenAdded && pendingRows->isEmpty())
        // Releasing a large search takes a while of its own: on the next turn.
        QTimer::singleShot(0, this, &MainWindow::endAddedSearch);
    if (!rowCapReached || rowCapNoticeShown)
        return;
    rowCapNoticeShown = true;
    // The box runs an event loop in which the end notice may release the
    // worker, so nothing after it may touch the worker.
    showNotice(QStringLiteral("温馨提示"),
               QStringLiteral("行数已超过") + QString::number(maxResultRows)
                   + QStringLiteral("行，为避免程序卡死，已停止执行。\n"
                                    "您可以先处理现有结果，或缩减查找范围后再运行程序。"),
               QStringLiteral("information"));
}

// The summary speaks of the rows in the table, which after the row cap or a
// "清空" are fewer than the search stored.
void MainWindow::countShownRow(const DupEntry &entry)
{
    ++shownFiles;
    if (entry.isFirst)
        ++shownGroups;
    else
        shownDuplicateBytes += QFileInfo(entry.path).size();
}

void MainWindow::clearShownCounts()
{
    shownGroups = 0;
    shownFiles = 0;
    shownDuplicateBytes = 0;
}

void MainWindow::endAddedSearch()
{
    // A stop, a clear or a close may have ended it since.
    if (worker && endWhenAdded && pendingRows->isEmpty())
        endSearch();
}

void MainWindow::endSearch()
{
    progressTimer->stop();
    endWhenAdded = false;
    ui->stopBtn->setEnabled(false);
    ui->progressBar->setValue(100);
    searchStopped = worker->stopRequested();
    freeWorker(worker);
    worker = nullptr;
    showSummary();
    ui->runBtn->setEnabled(true);
}

// Shown at the end, and again after each slice of rows that a stopped search
// left waiting, so that it keeps speaking of what the table holds.
void MainWindow::showSummary()
{
    SearchSummary summary;
    summary.groups = shownGroups;
    summary.files = shownFiles;
    summary.duplicateBytes = shownDuplicateBytes;
    summary.outcome = rowCapReached ? SearchOutcome::RowCapReached
        : searchStopped             ? SearchOutcome::Stopped
                                    : SearchOutcome::Completed;
    ui->progressBar->setFormat(summaryText(summary, maxResultRows));
}

void MainWindow::showSearchProgress()
{
    if (!worker)
        return;
    SearchProgress progress = progressOf(*worker);
    // The engine sorts again after its digests; the text never steps back.
    if (int(progress.stage) < int(shownStage))
        progress.stage = shownStage;
    shownStage = progress.stage;
    ui->progressBar->setFormat(progressText(progress));
}

void MainWindow::addResultRow(int row, const DupEntry &entry)
{
    if (entry.isFirst)
        ++groupCount;
    const int built = addResultCells(
        ui->tableWidget, columnKeys, row, entry, groupColour(groupCount), this,
        [this](QAbstractButton *lockBox) { applyRowLock(lockBox); },
        [this](const DupEntry &shown) { showFileInfo(shown); });
    addOperationCell(built, entry);
}

void MainWindow::addOperationCell(int row, const DupEntry &entry)
{
    addTrashCell(ui->tableWidget, columnKeys, row, entry, this,
                 [this](int current, const DupEntry &trashed) { trashResult(current, trashed); });
}

void MainWindow::applyRowLock(QAbstractButton *lockBox)
{
    applyLockToRow(ui->tableWidget, columnKeys, lockBox);
}

void MainWindow::trashResult(int row, const DupEntry &entry)
{
    trashResultRow(ui->tableWidget, row, entry);
}

void MainWindow::showResultMenu(const QPoint &pos)
{
    runResultMenu(ui->tableWidget, columnKeys, pos);
}

void MainWindow::openResult(QTableWidgetItem *item)
{
    openResultItem(item, columnKeys);
}

void MainWindow::showFileInfo(const DupEntry &entry)
{
    QWDialogShowInfo dialog;
    dialog.setEntry(entry);
    dialog.exec();
}

void MainWindow::on_clearBtn_clicked()
{
    // Rows still waiting belong to the table cleared here.
    pendingRows->clear();
    ui->tableWidget->clearContents();
    ui->tableWidget->setRowCount(0);
    ui->dirPathsTab->clearContents();
    ui->dirPathsTab->setRowCount(0);
    dirPaths.clear();
    groupCount = 0;
    clearShownCounts();
    if (worker)
        appendRows = true;
    // The end notice was waiting for the rows just dropped.
    if (endWhenAdded)
        endSearch();
}

void MainWindow::on_actOpenWebsite_triggered()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(homePageUrl)));
}

void MainWindow::on_actOpenHelpUrl_triggered()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(helpPageUrl)));
}
