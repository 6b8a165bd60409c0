#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include <QMainWindow>
#include <QString>
#include <QStringList>

namespace Ui {
class MainWindow;
}
class WorkerFind;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The folders to search, in order of addition.
    const QStringList &searchFolders() const { return dirPaths; }

private slots:
    void on_addDirBtn_clicked();
    void on_settingBtn_clicked();
    void on_clearBtn_clicked();
    void on_actOpenWebsite_triggered();
    void on_actOpenHelpUrl_triggered();

private:
    void removeDirPath(int row, const QString &path);

    Ui::MainWindow *ui = nullptr;
    QStringList columnKeys;
    QStringList dirPaths;
    WorkerFind *worker = nullptr;
    int groupCount = 0;
};

#endif
