#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

namespace Ui {
class MainWindow;
}
class QAbstractButton;
class QCloseEvent;
class QPoint;
class QTableWidgetItem;
class QTimer;
class PendingRows;
class WorkerFind;
struct DupBatchEntry;
struct DupEntry;
struct MysignalRetType;
enum class SearchStage : int;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The folders to search, in order of addition.
    const QStringList &searchFolders() const { return dirPaths; }

protected:
    // A search still running is stopped and waited for: its thread must not
    // outlive the window that owns it.
    void closeEvent(QCloseEvent *event) override;

private slots:
    void on_addDirBtn_clicked();
    void on_settingBtn_clicked();
    void on_runBtn_clicked();
    void on_clearBtn_clicked();
    void on_stopBtn_clicked();
    void on_actOpenWebsite_triggered();
    void on_actOpenHelpUrl_triggered();

private:
    void removeDirPath(int row, const QString &path);

    void onSignalRet(const MysignalRetType &ret);
    bool addPendingRow(const DupBatchEntry &element);
    void onRowsAdded();
    void countShownRow(const DupEntry &entry);
    void clearShownCounts();
    void endAddedSearch();
    void endSearch();
    void showSummary();
    void showSearchProgress();

    void addResultRow(int row, const DupEntry &entry);
    void addOperationCell(int row, const DupEntry &entry);
    void applyRowLock(QAbstractButton *lockBox);
    void trashResult(int row, const DupEntry &entry);
    void showResultMenu(const QPoint &pos);
    void openResult(QTableWidgetItem *item);
    void showFileInfo(const DupEntry &entry);

    Ui::MainWindow *ui = nullptr;
    QStringList columnKeys;
    QStringList dirPaths;
    WorkerFind *worker = nullptr;
    int groupCount = 0;

    QTimer *progressTimer = nullptr;
    // Rows taken from the search that are not in the table yet.
    PendingRows *pendingRows = nullptr;
    // The furthest stage the progress text has shown for the running search.
    SearchStage shownStage{};
    // What the running search has put into the table: group heads, rows,
    // and the size of the rows that are not group heads.
    qint64 shownGroups = 0;
    qint64 shownFiles = 0;
    qint64 shownDuplicateBytes = 0;
    // The row cap ended the running search.
    bool rowCapReached = false;
    bool rowCapNoticeShown = false;
    // "终止" was pressed: the end notice ends the search at once, and the
    // rows still waiting go in afterwards.
    bool stopPressed = false;
    // The end notice came while rows were waiting: the search ends once
    // they are in.
    bool endWhenAdded = false;
    // The search was asked to stop before it ended.
    bool searchStopped = false;
    // "清空" during the running search: its row numbers no longer match the
    // table, so its later rows go to the end.
    bool appendRows = false;
};

#endif
