/*
 * Words a file's size and its group's share, and answers the tool tip and accessible description
 * of a name cell from the table's present rows; other roles come from the stored item data.
 */
#include "resultnameitem.h"

#include "celllabel.h"
#include "progresstext.h"
#include "resultrows.h"
#include "resultstally.h"

QString fileShareText(qint64 size, int groupFiles, qint64 groupBytes)
{
    // Zero is a real size; a negative one stands for unknown.
    const QString sizeText = size < 0 ? QStringLiteral("未知") : byteSizeText(size);
    return QStringLiteral("大小：%1，本组 %2 个文件，共 %3")
        .arg(sizeText, countText(groupFiles), byteSizeText(groupBytes));
}

ResultNameItem::ResultNameItem(const QString &name)
    : QTableWidgetItem(name, QTableWidgetItem::UserType)
{
    setData(Qt::AccessibleTextRole, name);
}

QVariant ResultNameItem::data(int role) const
{
    if (role != Qt::ToolTipRole && role != Qt::AccessibleDescriptionRole)
        return QTableWidgetItem::data(role);
    const QTableWidget *table = tableWidget();
    // Outside a table there is no row to look up, so the stored data answers.
    if (!table)
        return QTableWidgetItem::data(role);
    const int at = row();
    const ResultGroupShare share = shownShareOfGroup(table, at);
    const QString text = fileShareText(resultRowEntry(table, at).size, share.files, share.bytes);
    if (role == Qt::AccessibleDescriptionRole)
        return text;
    return plainToolTip(QTableWidgetItem::data(Qt::DisplayRole).toString() + QLatin1Char('\n') + text);
}
