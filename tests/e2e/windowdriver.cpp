/*
 * Operates the main window for the tests: it presses buttons found by object name and reads the
 * table, bar and folder list back as plain values. Widgets are looked up afresh on each call, so
 * the driver keeps no state beyond its references to the window and the answerer, and both must
 * outlive it. A search counts as ended when its worker is gone and no row is waiting to go into
 * the table. Beside the driver stand helpers that stop a worker in mid-search, slow the filling of
 * the table, count threads, and write test files and settings.
 */
#include "windowdriver.h"

#include "mainwindow.h"
#include "modalanswerer.h"
#include "pathform.h"
#include "pendingrows.h"
#include "resultsmodel.h"
#include "resultsview.h"
#include "resulttrashcontroller.h"
#include "searchcounters.h"
#include "searchsettings.h"
#include "testsandbox.h"
#include "workerfind.h"

#include <QDir>
#include <QHeaderView>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QThreadPool>

#include <chrono>
#include <thread>

WindowDriver::WindowDriver(MainWindow &window, ModalAnswerer &answerer)
    : window(window), answerer(answerer)
{
}

QPushButton *WindowDriver::button(const char *name) const
{
    return window.findChild<QPushButton *>(QString::fromLatin1(name));
}

ResultsView *WindowDriver::results() const
{
    return window.findChild<ResultsView *>(QStringLiteral("tableWidget"));
}

QTableWidget *WindowDriver::folders() const
{
    return window.findChild<QTableWidget *>(QStringLiteral("dirPathsTab"));
}

QProgressBar *WindowDriver::progress() const
{
    return window.findChild<QProgressBar *>(QStringLiteral("progressBar"));
}

void WindowDriver::addFolder(const QString &folder)
{
    // Set before the click because the folder dialog is modal and has to be answered while it is
    // open.
    answerer.setHandler([folder](QWidget *modal) {
        if (!ModalAnswerer::chooseFolder(modal, folder))
            ModalAnswerer::dismiss(modal);
    });
    button("addDirBtn")->click();
    // Handler and record are both cleared, so a test's seenCount starts at 0 and the dialog is not
    // counted.
    answerer.setHandler({});
    answerer.clear();
}

// Expects the folder with '/' separators, since the shown text is converted before comparing.
// Hidden rows are passed over, and the function returns right after the click, as the table may
// have changed under the loop.
bool WindowDriver::removeFolder(const QString &folder)
{
    QTableWidget *table = folders();
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *item = table->item(row, 0);
        QWidget *cell = table->cellWidget(row, 1);
        if (!item || internalPath(item->text()) != folder || table->isRowHidden(row) || !cell)
            continue;
        if (auto *remove = cell->findChild<QPushButton *>()) {
            remove->click();
            return true;
        }
    }
    return false;
}

WorkerFind *WindowDriver::runningWorker() const
{
    return window.findChild<WorkerFind *>();
}

bool WindowDriver::rowsWaiting() const
{
    const auto *pending = window.findChild<PendingRows *>(QString(), Qt::FindDirectChildrenOnly);
    return pending && !pending->isEmpty();
}

// The worker can be gone while its last rows are still queued, so both are waited for. False means
// that the time ran out.
bool WindowDriver::waitForEnd(int timeoutMs) const
{
    return QTest::qWaitFor([this] { return runningWorker() == nullptr && !rowsWaiting(); },
                           timeoutMs);
}

bool WindowDriver::runToEnd()
{
    button("runBtn")->click();
    return waitForEnd();
}

int WindowDriver::column(const QString &headerLabel) const
{
    const QAbstractItemModel *rows = results()->model();
    for (int c = 0; c < rows->columnCount(); ++c) {
        if (rows->headerData(c, Qt::Horizontal).toString() == headerLabel)
            return c;
    }
    return -1;
}

CellControl WindowDriver::lockBox(int row) const
{
    return CellControl(results(), row, column(QStringLiteral("锁定")));
}

CellControl WindowDriver::detailsButton(int row) const
{
    return CellControl(results(), row, column(QStringLiteral("详细信息")));
}

CellControl WindowDriver::trashButton(int row) const
{
    return CellControl(results(), row, column(QStringLiteral("操作")));
}

QString WindowDriver::cellText(int row, const QString &headerLabel) const
{
    return resultCellText(results(), row, column(headerLabel));
}

QString WindowDriver::pathAt(int row) const
{
    // Shown in the system's form; compared with the paths the tests made.
    return internalPath(
        resultCellText(results(), row, column(QStringLiteral("路径（双击或右键打开）"))));
}

QString WindowDriver::describeRow(int row, const QString &root) const
{
    const CellControl lock = lockBox(row);
    const CellControl trash = trashButton(row);
    const QString path = pathAt(row);
    if (!lock || !trash || path.isEmpty())
        return QStringLiteral("row %1 incomplete").arg(row);

    // H is a locked row whose trash button is off, M an unlocked one whose button is on. Any other
    // mix is written out, so a failed comparison shows which half is wrong.
    QString role;
    if (lock->isChecked() && !trash->isEnabled())
        role = QStringLiteral("H");
    else if (!lock->isChecked() && trash->isEnabled())
        role = QStringLiteral("M");
    else
        role = QStringLiteral("lock=%1,trash=%2").arg(lock->isChecked()).arg(trash->isEnabled());

    QString shown = path;
    // With root "/r" the path "/r/p/a.txt" is shown as "p/a.txt"; a path outside the root stays
    // whole.
    if (shown.startsWith(root + QLatin1Char('/')))
        shown = shown.mid(root.size() + 1);
    return QStringList{role, results()->resultsModel()->colour(row), shown,
                       cellText(row, QStringLiteral("文件名")),
                       cellText(row, QStringLiteral("修改时间"))}
        .join(QLatin1Char(' '));
}

QStringList WindowDriver::describeRows(const QString &root, int from) const
{
    QStringList rows;
    for (int row = from; row < results()->rowCount(); ++row)
        rows << describeRow(row, root);
    return rows;
}

// Also true for an empty table, so check the row count as well where rows are expected.
bool WindowDriver::rowsComplete() const
{
    for (int row = 0; row < results()->rowCount(); ++row) {
        const QString path = pathAt(row);
        if (path.isEmpty() || !lockBox(row) || !detailsButton(row) || !trashButton(row)
            || cellText(row, QStringLiteral("修改时间")).isEmpty()
            || cellText(row, QStringLiteral("文件名")) != path.section(QLatin1Char('/'), -1))
            return false;
    }
    return true;
}

// The slot holds its own share of the state, so it stays valid if it runs after this object is
// gone. Without a worker nothing is connected and release has no effect on any search.
SearchHold::SearchHold(WorkerFind *worker)
    : state(std::make_shared<State>())
{
    if (!worker)
        return;
    // Runs on the worker thread, after the window's queued call was posted.
    QObject::connect(worker, &WorkerFind::signalRet, worker,
                     [state = state, worker](const MysignalRetType &) {
                         // The stage is tested first, so reports from earlier stages do not use up
                         // the one hold; from then on fired lets every later report through.
                         if (worker->stage() != SearchStage::Grouping || state->fired.exchange(true))
                             return;
                         state->holding = true;
                         // A release wakes the hold at once; a stop asked for
                         // in the window only sets the worker's flag, so that
                         // is looked at now and then.
                         std::unique_lock<std::mutex> lock(state->mutex);
                         while (!state->released && !worker->stopRequested())
                             state->wake.wait_for(lock, std::chrono::milliseconds(10));
                         state->holding = false;
                     },
                     Qt::DirectConnection);
}

// Lets the worker go even when a test leaves early on a failed check.
SearchHold::~SearchHold()
{
    release();
}

bool SearchHold::holding() const
{
    return state->holding;
}

void SearchHold::release()
{
    {
        // Set under the mutex so that the change cannot slip in between the worker's look at the
        // flag and its wait. Calling it twice does no harm.
        std::lock_guard<std::mutex> lock(state->mutex);
        state->released = true;
    }
    state->wake.notify_all();
}

namespace {

// Linux lists one directory per thread there. Elsewhere the count is unknown and -1 is given,
// which processThreadCount passes on.
int listedThreadCount()
{
#ifdef Q_OS_LINUX
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
#else
    return -1;
#endif
}

} // namespace

int processThreadCount()
{
    // The toolkit keeps idle threads of its own pool for a while after use;
    // they are not ours, so let them go before counting. A thread that has
    // been joined can stay listed for a moment: wait for the count to settle.
    QThreadPool::globalInstance()->waitForDone();
    int count = listedThreadCount();
    // Ends after three readings in a row equal to the one before, or after 100 tries of 10 ms.
    // Starting from 9, the readings 8, 8, 8, 8 give 8: the first resets steady to 0, the next
    // three raise it to 3.
    for (int steady = 0, tries = 0; steady < 3 && tries < 100; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const int now = listedThreadCount();
        steady = now == count ? steady + 1 : 0;
        count = now;
    }
    return count;
}

// For i = 7 it writes "group 0007" to g0007-a.txt and g0007-b.txt. Up to 10000 pairs all files
// have the same 10 bytes of length, so only content tells the groups apart. Stops at the first
// file that cannot be written.
bool writePairs(const QString &folder, int count)
{
    for (int i = 0; i < count; ++i) {
        const QByteArray content = "group " + QByteArray::number(i).rightJustified(4, '0');
        const QString stem = folder + QStringLiteral("/g%1").arg(i, 4, 10, QLatin1Char('0'));
        if (!writeFile(stem + QStringLiteral("-a.txt"), content)
            || !writeFile(stem + QStringLiteral("-b.txt"), content))
            return false;
    }
    return true;
}

OneRowPerTurn::OneRowPerTurn()
    : savedBudget(PendingRows::sliceBudgetMsecs())
{
    // The budget is shared by the whole process, hence the saved value and the destructor that
    // puts it back.
    PendingRows::setSliceBudgetMsecs(0);
}

OneRowPerTurn::~OneRowPerTurn()
{
    PendingRows::setSliceBudgetMsecs(savedBudget);
}

bool saveNameSearchSettings()
{
    SearchSettings byName;
    byName.contrastMd5 = false;
    byName.contrastName = true;
    return saveSearchSettings(byName);
}

// False as well when the window has no controller.
bool WindowDriver::controllerBusy() const
{
    const auto *trash = window.findChild<ResultTrashController *>();
    return trash && trash->isBusy();
}
