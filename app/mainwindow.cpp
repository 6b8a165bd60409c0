#include "mainwindow.h"
#include "ui_mainwindow.h"

#include "appidentity.h"
#include "dirpathstable.h"
#include "folderrules.h"
#include "notice.h"
#include "qwdialogsetting.h"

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
    ui->setupUi(this);
    setWindowTitle(appIdentityValue(QStringLiteral("appName")));
    setWindowIcon(QIcon(appIdentityValue(QStringLiteral("headIcon"))));

    setupDirPathsTable(ui->dirPathsTab);

    ui->progressBar->setValue(0);
    ui->clearBtn->setEnabled(false);
    ui->stopBtn->setEnabled(false);
}

MainWindow::~MainWindow()
{
    delete ui;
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

void MainWindow::on_clearBtn_clicked()
{
    ui->tableWidget->clearContents();
    ui->tableWidget->setRowCount(0);
    ui->dirPathsTab->clearContents();
    ui->dirPathsTab->setRowCount(0);
    dirPaths.clear();
    groupCount = 0;
}

void MainWindow::on_actOpenWebsite_triggered()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(homePageUrl)));
}

void MainWindow::on_actOpenHelpUrl_triggered()
{
    QDesktopServices::openUrl(QUrl(QString::fromLatin1(helpPageUrl)));
}
