#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QList>
#include <QMainWindow>
#include <QString>
#include <QStringList>

namespace Ui {
class MainWindow;
}
class QCloseEvent;
class PendingRows;
class ResultExcludeAction;
class ResultExportAction;
class ResultLockActions;
class ResultOrderActions;
class ResultTrashController;
class ResultsTable;
class SearchSession;
struct DupBatchEntry;
struct DupEntry;
struct SearchProgress;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The folders to search, in order of addition.
    const QStringList &searchFolders() const { return dirPaths; }

protected:
    // A search still running is stopped and let go of, not waited for.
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
    void addSearchFolder(const QString &folder);
    void addDroppedFolders(const QStringList &folders, int others);
    void removeDirPath(int row, const QString &path);

    void onSearchNoticed();
    void onRowsReady(const QList<DupBatchEntry> &rows);
    void onRowCapReached();
    void onRowsAdded();
    void showRowCapNotice();
    void onSearchFinished();
    void showSummary();
    void onShownRowsChanged();
    void showSearchProgress(const SearchProgress &progress);
    void keepFocusFrom(QWidget *leaving);
    void passParkedFocusTo(QWidget *target);

    void showFileInfo(const DupEntry &entry);
    void updateSearchActive();
    void onTrashBusy(bool busy);

    Ui::MainWindow *ui = nullptr;
    QStringList dirPaths;
    // The running search, and how the last one ended.
    SearchSession *session = nullptr;

    // The results table with its column keys and group count.
    ResultsTable *results = nullptr;
    // Moves of result files to the bin and the taking back of the last one.
    ResultTrashController *resultTrash = nullptr;
    // "按规则锁定" and the folder locks of the path cell's menu.
    ResultLockActions *lockActions = nullptr;
    // "导出结果…" of the same menu.
    ResultExportAction *exportAction = nullptr;
    // "排除此文件夹" and the two orders of the groups, of the same menu.
    ResultExcludeAction *excludeAction = nullptr;
    ResultOrderActions *orderActions = nullptr;
    // The progress bar's text from before a move to the bin took it over.
    QString formatBeforeTrash;
    // Rows taken from the search that are not in the table yet.
    PendingRows *pendingRows = nullptr;
    // The row cap's notice waits for the rows that filled the table.
    bool rowCapNoticeDue = false;
    // The focus was put on the results table to keep it off "退出" while a
    // button it was on is disabled; it goes on to the next button enabled.
    bool focusParked = false;
};

#endif
