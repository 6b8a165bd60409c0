#include "qwdialogshowinfo.h"
#include "ui_qwdialogshowinfo.h"

#include "appidentity.h"
#include "filefacts.h"
#include "filesizetext.h"
#include "pathnames.h"
#include "pathform.h"
#include "pathstatus.h"
#include "timetext.h"

#include <QIcon>

QWDialogShowInfo::QWDialogShowInfo(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::QWDialogShowInfo)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("查看文件信息"));
    // Only a close button in the title bar; the size is fixed at the designed one.
    setWindowFlags(Qt::WindowCloseButtonHint);
    setFixedSize(width(), height());
    setWindowIcon(QIcon(appIdentityValue(QStringLiteral("headIcon"))));
    // The texts can take the focus to be copied; the dialog opens on "关闭".
    ui->pushButton->setFocus(Qt::OtherFocusReason);
}

QWDialogShowInfo::~QWDialogShowInfo()
{
    delete ui;
}

namespace {

// Read as the search read it, also where the path is too long for one call
// of the system. A path that names nothing reads as the toolkit reads it.
FileFacts factsOf(const QString &path)
{
    const PathStatus status = pathStatus(path);
    if (status.kind == PathStatus::Kind::Missing)
        return fileFacts(path);
    FileFacts facts;
    // No recorded birth time: the modification time is the best stand-in,
    // where none would show as 1970.
    facts.createTime = (status.hasBirth ? status.bornMsecs : status.modifiedMsecs) / 1000;
    facts.editTime = status.modifiedMsecs / 1000;
    facts.size = status.isFile() ? status.size : 0;
    return facts;
}

} // namespace

void QWDialogShowInfo::setEntry(const DupEntry &entry)
{
    const QString timeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    const FileFacts facts = factsOf(entry.path);
    ui->fileNameLab->setWholeText(fileNameOfPath(entry.path));
    ui->fileSizeLab->setText(fileSizeText(facts.size));
    ui->createTimeLab->setText(epochSecsToText(timeFormat, facts.createTime));
    ui->editTimeLab->setText(epochSecsToText(timeFormat, facts.editTime));
    ui->filePathLab->setWholeText(shownPath(entry.path));
}
