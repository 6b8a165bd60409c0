#include "qwdialogsetting.h"
#include "ui_qwdialogsetting.h"

#include "appidentity.h"
#include "notice.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimer>

#include <iterator>
#include <limits>

namespace {

// The units of the size fields, in the order of their lists: 1024-based.
constexpr int unitBits[] = {0, 10, 20, 30};
constexpr int unitMegabytes = 2;

// Where an entry's text is kept as last accepted, to go back to when an edit
// is refused.
constexpr int acceptedEntryRole = Qt::UserRole;

const QString noticeTitle = QStringLiteral("温馨提示");
const QString noticeKind = QStringLiteral("information");

// What the user typed, as the list keeps it: trimmed, and a path with "/" for
// the system's separators, without doubled or trailing ones. Empty when
// nothing is left; *refusal says why a path that is no full one is refused,
// since the search compares such an entry with whole folder paths only.
QString excludeFolderEntry(const QString &typed, QString *refusal)
{
    QString entry = QDir::fromNativeSeparators(typed.trimmed());
    if (entry.contains(QLatin1Char('/')))
        entry = QDir::cleanPath(entry);
    if (entry.contains(QLatin1Char('/')) && !QDir::isAbsolutePath(entry)) {
        *refusal = QStringLiteral("“%1”不是完整的文件夹路径：请输入文件夹名、通配符，"
                                  "或从根目录（盘符）写起的完整路径")
                       .arg(typed.trimmed());
        return QString();
    }
    return entry;
}

bool isEnterKey(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

const QString QWDialogSetting::damagedSettingsNotice =
    QStringLiteral("设置文件已损坏，查找将按默认设置进行；下面显示的即是默认设置，按“确定”保存。");

QWDialogSetting::QWDialogSetting(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::QWDialogSetting)
{
    ui->setupUi(this);
    setWindowTitle(QStringLiteral("查找设置"));
    setWindowFlags(Qt::WindowCloseButtonHint);
    setFixedSize(width(), height());
    setWindowIcon(QIcon(appIdentityValue(QStringLiteral("headIcon"))));

    // Opening is what first creates set.conf, whatever the user does next;
    // until then every search runs on the defaults.
    if (QFileInfo(searchSettingsFileName()).isFile()) {
        const SettingsReading reading = readSearchSettings();
        settings = reading.settings;
        damagedNoticePending = reading.damaged;
    } else {
        saveSearchSettings(settings);
    }
    settingsToWidgets();

    const QString hint = QStringLiteral("多个扩展名用空格隔开，不需要加点号");
    ui->admitExtLine->setPlaceholderText(hint);
    ui->exclExtLine->setPlaceholderText(hint);
    // A screen reader names each field after the label before it, not after
    // its group box.
    ui->label->setBuddy(ui->admitExtLine);
    ui->label_2->setBuddy(ui->exclExtLine);
    ui->admitExtLine->setAccessibleName(ui->label->text());
    ui->exclExtLine->setAccessibleName(ui->label_2->text());

    // Digits only; a field left empty is no bound, as 0 is.
    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (QLineEdit *line : {ui->sizeMinLine, ui->sizeMaxLine}) {
        line->setValidator(new QRegularExpressionValidator(digits, line));
        line->setPlaceholderText(QStringLiteral("0 表示不限"));
    }
    ui->exclFolderLine->setPlaceholderText(QStringLiteral("文件夹名、通配符或完整路径"));
    // Enter in the field adds, and in the list edits: neither closes the
    // dialog. OK stays the button Enter presses elsewhere, as before the
    // list's buttons came before it in the tab order.
    ui->okBtn->setDefault(true);
    // A list tells a screen reader no tip of its own.
    ui->exclFolderList->setAccessibleDescription(ui->exclFolderList->toolTip());
    ui->exclFolderLine->installEventFilter(this);
    ui->exclFolderList->installEventFilter(this);
    connect(ui->exclFolderList, &QListWidget::itemChanged, this,
            &QWDialogSetting::excludeFolderEdited);
}

QWDialogSetting::~QWDialogSetting()
{
    delete ui;
}

void QWDialogSetting::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!damagedNoticePending)
        return;
    damagedNoticePending = false;
    // Once the dialog is on screen, so that the notice stands over it.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            showNotice(QStringLiteral("温馨提示"), damagedSettingsNotice,
                       QStringLiteral("information"));
    });
}

void QWDialogSetting::settingsToWidgets()
{
    // A checked radio button cannot be unchecked directly; checking the
    // second one of the pair moves the check, so each pair ends with one.
    ui->contMd5Rdo->setChecked(settings.contrastMd5);
    ui->contNameRdo->setChecked(!settings.contrastMd5);
    ui->findAllRdo->setChecked(settings.depthAll);
    ui->findFirstRdo->setChecked(!settings.depthAll);
    ui->admitExtLine->setText(settings.admitExt);
    // The exclude list wins when a hand-edited file enables both. With
    // neither enabled no list is in force, and neither group shows checked.
    ui->admitRangeGrp->setChecked(settings.admitEnable && !settings.excludeEnable);
    ui->exclRangeGrp->setChecked(settings.excludeEnable);
    ui->exclHideChk->setChecked(settings.excludeHide);
    ui->exclLnkChk->setChecked(settings.excludeLnk);
    ui->exclSubChk->setChecked(settings.excludeSub);
    ui->exclExtLine->setText(settings.excludeExt);

    // In the largest unit that gives the size exactly: 1048576 is 1 MB, 1500
    // stays 1500 B. No bound shows as 0 MB, the unit a bound is mostly set in.
    auto showSize = [](qint64 bytes, QLineEdit *line, QComboBox *unit) {
        int index = unitMegabytes;
        qint64 count = 0;
        if (bytes > 0) {
            index = 0;
            count = bytes;
            while (index + 1 < int(std::size(unitBits)) && count % 1024 == 0) {
                count /= 1024;
                ++index;
            }
        }
        line->setText(QString::number(count));
        unit->setCurrentIndex(index);
    };
    showSize(settings.sizeMin, ui->sizeMinLine, ui->sizeMinUnitCmb);
    showSize(settings.sizeMax, ui->sizeMaxLine, ui->sizeMaxUnitCmb);

    ui->exclFolderList->clear();
    for (const QString &entry : settings.excludeFolders)
        addExcludeFolderItem(entry);
}

void QWDialogSetting::on_admitRangeGrp_clicked(bool checked)
{
    ui->admitRangeGrp->setChecked(checked);
    ui->exclRangeGrp->setChecked(!checked);
}

void QWDialogSetting::on_exclRangeGrp_clicked(bool checked)
{
    ui->admitRangeGrp->setChecked(!checked);
    ui->exclRangeGrp->setChecked(checked);
}

bool QWDialogSetting::isValidExtList(QString text) const
{
    // Only plain spaces separate extensions; a tab or any other character is
    // a mistake the folder walk would not understand.
    text.replace(QLatin1String(" "), QString());
    if (text.isEmpty())
        return true;
    static const QRegularExpression allowed(QStringLiteral("^[a-zA-Z0-9_-]+$"));
    return allowed.match(text).hasMatch();
}

bool QWDialogSetting::sizeFromWidgets(const QLineEdit *line, const QComboBox *unit,
                                      const QString &name, qint64 *bytes)
{
    const QString text = line->text().trimmed();
    const int bits = unitBits[qBound(0, unit->currentIndex(), int(std::size(unitBits)) - 1)];
    bool ok = true;
    const qint64 count = text.isEmpty() ? 0 : text.toLongLong(&ok);
    if (!ok || count < 0 || count > (std::numeric_limits<qint64>::max() >> bits)) {
        showNotice(noticeTitle, QStringLiteral("“%1”的大小超出范围").arg(name), noticeKind);
        return false;
    }
    *bytes = count << bits;
    return true;
}

QStringList QWDialogSetting::excludeFoldersShown() const
{
    QStringList entries;
    for (int row = 0; row < ui->exclFolderList->count(); ++row)
        entries << ui->exclFolderList->item(row)->text();
    return entries;
}

void QWDialogSetting::addExcludeFolderItem(const QString &entry)
{
    auto *item = new QListWidgetItem(entry);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    item->setData(acceptedEntryRole, entry);
    // A long path is cut at the list's edge.
    item->setToolTip(entry);
    const QSignalBlocker quiet(ui->exclFolderList);
    ui->exclFolderList->addItem(item);
}

bool QWDialogSetting::addExcludeFolder(const QString &text)
{
    QString refusal;
    const QString entry = excludeFolderEntry(text, &refusal);
    if (!refusal.isEmpty()) {
        showNotice(noticeTitle, refusal, noticeKind);
        return false;
    }
    if (entry.isEmpty())
        return true;
    // Already listed: shown, not listed twice.
    QListWidgetItem *item = nullptr;
    const QList<QListWidgetItem *> same = ui->exclFolderList->findItems(entry, Qt::MatchExactly);
    if (same.isEmpty()) {
        addExcludeFolderItem(entry);
        item = ui->exclFolderList->item(ui->exclFolderList->count() - 1);
    } else {
        item = same.first();
    }
    // Selected alone, so that Delete pressed next takes only it.
    ui->exclFolderList->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
    ui->exclFolderList->scrollToItem(item);
    return true;
}

void QWDialogSetting::on_exclFolderAddBtn_clicked()
{
    if (addExcludeFolder(ui->exclFolderLine->text()))
        ui->exclFolderLine->clear();
    ui->exclFolderLine->setFocus();
}

void QWDialogSetting::on_exclFolderBrowseBtn_clicked()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("选择要排除的文件夹"), QDir::currentPath(), QFileDialog::ShowDirsOnly);
    if (!chosen.isEmpty())
        addExcludeFolder(chosen);
}

void QWDialogSetting::on_exclFolderRemoveBtn_clicked()
{
    removeSelectedExcludeFolders();
}

void QWDialogSetting::removeSelectedExcludeFolders()
{
    QListWidget *list = ui->exclFolderList;
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty())
        return;
    int next = list->count();
    for (QListWidgetItem *item : selected)
        next = qMin(next, list->row(item));
    qDeleteAll(selected);
    // The entry after the removed ones takes their place, so Delete pressed
    // again goes on down the list.
    if (list->count() > 0)
        list->setCurrentRow(qMin(next, list->count() - 1), QItemSelectionModel::ClearAndSelect);
}

void QWDialogSetting::excludeFolderEdited(QListWidgetItem *item)
{
    // Looked at once the editor has closed: a notice or a removed row must
    // not come in the middle of the view's own commit.
    const QPersistentModelIndex index =
        ui->exclFolderList->model()->index(ui->exclFolderList->row(item), 0);
    QTimer::singleShot(0, this, [this, index] {
        if (index.isValid())
            settleExcludeFolder(index.row());
    });
}

bool QWDialogSetting::settleExcludeFolder(int row)
{
    QListWidget *list = ui->exclFolderList;
    QListWidgetItem *edited = list->item(row);
    // Unchanged since accepted, or as read from set.conf, where a hand-made
    // entry the field would refuse is kept as it is.
    if (!edited || edited->text() == edited->data(acceptedEntryRole).toString())
        return true;
    QString refusal;
    const QString entry = excludeFolderEntry(edited->text(), &refusal);
    const QSignalBlocker quiet(list);
    if (!refusal.isEmpty()) {
        edited->setText(edited->data(acceptedEntryRole).toString());
        showNotice(noticeTitle, refusal, noticeKind);
        return false;
    }
    QListWidgetItem *same = nullptr;
    for (int other = 0; other < list->count() && !same; ++other) {
        if (other != row && list->item(other)->text() == entry)
            same = list->item(other);
    }
    // Emptied: removed; made equal to another entry: that one stays.
    if (entry.isEmpty() || same) {
        const bool wasCurrent = list->currentItem() == edited;
        delete edited;
        if (same && wasCurrent)
            list->setCurrentItem(same, QItemSelectionModel::ClearAndSelect);
        return true;
    }
    edited->setText(entry);
    edited->setData(acceptedEntryRole, entry);
    edited->setToolTip(entry);
    return true;
}

bool QWDialogSetting::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == ui->exclFolderLine && isEnterKey(key)) {
        on_exclFolderAddBtn_clicked();
        return true;
    }
    if (watched == ui->exclFolderList) {
        QListWidget *list = ui->exclFolderList;
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            removeSelectedExcludeFolders();
            return true;
        }
        if (isEnterKey(key)) {
            // Enter in an open editor only ends the edit: editing the entry
            // that is being edited changes nothing.
            if (list->currentItem())
                list->editItem(list->currentItem());
            else
                ui->exclFolderLine->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void QWDialogSetting::on_okBtn_clicked()
{
    const QString &title = noticeTitle;
    const QString &kind = noticeKind;
    // Both fields are checked, even the one of the inactive group, so the
    // file never holds a list that a later switch would bring into force.
    if (!isValidExtList(ui->admitExtLine->text())) {
        showNotice(title, QStringLiteral("指定范围扩展名格式有误"), kind);
        return;
    }
    if (!isValidExtList(ui->exclExtLine->text())) {
        showNotice(title, QStringLiteral("排除范围扩展名格式有误"), kind);
        return;
    }

    qint64 sizeMin = 0;
    qint64 sizeMax = 0;
    if (!sizeFromWidgets(ui->sizeMinLine, ui->sizeMinUnitCmb, ui->label_4->text(), &sizeMin)) {
        ui->sizeMinLine->setFocus();
        return;
    }
    if (!sizeFromWidgets(ui->sizeMaxLine, ui->sizeMaxUnitCmb, ui->label_6->text(), &sizeMax)) {
        ui->sizeMaxLine->setFocus();
        return;
    }
    // The reader would drop such a largest size; the user is told instead.
    if (sizeMax != 0 && sizeMax < sizeMin) {
        showNotice(title, QStringLiteral("“忽略大于”的大小不能小于“忽略小于”的大小"), kind);
        ui->sizeMaxLine->setFocus();
        return;
    }
    // An edit ended by this very click is settled first (from the end, as
    // settling may remove a row).
    for (int row = ui->exclFolderList->count() - 1; row >= 0; --row) {
        if (!settleExcludeFolder(row))
            return;
    }
    // A name typed but not yet added is what the user meant to add.
    if (!ui->exclFolderLine->text().trimmed().isEmpty()) {
        if (!addExcludeFolder(ui->exclFolderLine->text())) {
            ui->exclFolderLine->setFocus();
            return;
        }
        ui->exclFolderLine->clear();
    }

    SearchSettings next = settings;
    next.contrastMd5 = ui->contMd5Rdo->isChecked();
    next.contrastName = ui->contNameRdo->isChecked();
    next.depthAll = ui->findAllRdo->isChecked();
    next.depthFirst = ui->findFirstRdo->isChecked();
    next.admitEnable = ui->admitRangeGrp->isChecked();
    next.admitExt = ui->admitExtLine->text();
    next.excludeEnable = ui->exclRangeGrp->isChecked();
    next.excludeHide = ui->exclHideChk->isChecked();
    next.excludeLnk = ui->exclLnkChk->isChecked();
    next.excludeSub = ui->exclSubChk->isChecked();
    next.excludeExt = ui->exclExtLine->text();
    next.sizeMin = sizeMin;
    next.sizeMax = sizeMax;
    next.excludeFolders = excludeFoldersShown();

    // The reader takes a longer line for a damaged file.
    if (searchSettingsToJson(next).toUtf8().size() > settingsLineLimit) {
        SearchSettings withoutFolders = next;
        withoutFolders.excludeFolders.clear();
        const bool foldersTooMany =
            searchSettingsToJson(withoutFolders).toUtf8().size() <= settingsLineLimit;
        showNotice(title,
                   foldersTooMany ? QStringLiteral("排除文件夹过多，设置未保存")
                                  : QStringLiteral("扩展名列表过长，设置未保存"),
                   kind);
        return;
    }
    settings = next;
    if (!saveSearchSettings(settings)) {
        showNotice(title, QStringLiteral("设置保存失败，请检查文件是否可写"), kind);
        return;
    }
    close();
}
