#ifndef RESULTNAMEITEM_H
#define RESULTNAMEITEM_H

#include <QTableWidgetItem>

// "大小：300.0 MB，本组 3 个文件，共 900.0 MB": a file's size beside the shown
// files of its group and their bytes; "未知" for a size the search did not see.
QString fileShareText(qint64 size, int groupFiles, qint64 groupBytes);

// The file name cell of a results row. Its tool tip (the name, then the
// share) and its accessible description (the share) are worked out when
// asked, so they follow the rows of the group that are still shown.
class ResultNameItem : public QTableWidgetItem
{
public:
    explicit ResultNameItem(const QString &name);

    QVariant data(int role) const override;
};

#endif
