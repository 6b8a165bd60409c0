#ifndef RESULTSMODEL_H
#define RESULTSMODEL_H

#include "dupentry.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QString>

#include <vector>

// The rows of one group: from the row that heads it (or the first row, for
// rows going in after "清空") to the row before the next head.
struct ResultGroupRows
{
    int first = -1;
    int last = -1;
};

// The shown rows of a group and their bytes.
struct ResultGroupShare
{
    int files = 0;
    qint64 bytes = 0;
};

// "大小：300.0 MB，本组 3 个文件，共 900.0 MB": a file's size beside the shown
// files of its group and their bytes; "未知" for a size the search did not see.
QString fileShareText(qint64 size, int groupFiles, qint64 groupBytes);
// Why moving the entry's path to the bin frees nothing, as the search saw
// it: a link, or a file with further names; empty when it frees its bytes.
QString nothingFreedText(const DupEntry &entry);

// The order the groups are shown in: as the search delivered them, or by
// the space each frees, largest first.
enum class ResultOrder { Search, FreeableSpace };

// The results as rows: per row the entry a search delivered, the colour of
// its group, its lock, whether it is shown and whether its file went to the
// bin. Rows only ever go in (a batch at a time) and all go at once; a row
// whose file went to the bin is hidden, not removed, so that it can come
// back. The groups can be shown in another order; the rows move with all
// they hold, and persistent indexes follow them.
class ResultsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column {
        LockColumn,
        PathColumn,
        NameColumn,
        TimeColumn,
        DetailsColumn,
        TrashColumn,
        ColumnCount
    };
    // Answered for every column of a row.
    enum Role {
        EntryRole = Qt::UserRole, // DupEntry
        LockedRole,               // bool
        TrashEnabledRole,         // bool: the trash button can be pressed
        InBinRole,                // bool: hidden because its file went to the bin
        HiddenRole,               // bool: not shown
        ColourRole,               // the group colour, as "#rgb"
    };

    explicit ResultsModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // The lock, by Qt::CheckStateRole on the lock column or LockedRole.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // The colour of a row put in when groupCount group heads have been put
    // in, counting the row itself if it is one.
    static QString groupColour(int groupCount);

    // Puts entries in at row (clamped to the rows there are) in one insert,
    // each coloured by its group and locked when it heads one.
    void insertEntries(int row, const QList<DupEntry> &entries);
    // Inside a batch the entries put in one after another go in together,
    // in one insert, at its end or where the next goes elsewhere: each
    // insert lays the views out again.
    void beginBatch() { ++batchDepth; }
    void endBatch();
    // insertEntries for one entry, inside a batch once the batch says.
    void addEntry(int row, const DupEntry &entry);
    // The rows, with those a batch still holds back.
    int entryCount() const { return rowCount() + int(held.size()); }

    // Removes every row; the group colours go on where they were, as after
    // a new search.
    void removeAll();
    // removeAll, and the group colours start again ("清空").
    void clear();
    // Group heads put in since construction or the last clear().
    int groupCount() const { return headCount; }

    // Row accessors; an empty entry and false for a row that is not there.
    DupEntry entry(int row) const;
    bool isLocked(int row) const;
    bool isHidden(int row) const;
    bool isInBin(int row) const;
    QString colour(int row) const;

    // Sets the locks of (row, locked), each trash button following its lock,
    // in one change: a thousand rows are one repaint.
    void setLocks(const QList<QPair<int, bool>> &locks);
    void setLocked(int row, bool locked) { setLocks({{row, locked}}); }
    // Hides or shows the rows in one change.
    void setRowsHidden(const QList<int> &rows, bool hidden);
    void setRowHidden(int row, bool hidden) { setRowsHidden({row}, hidden); }
    // Marks a row hidden by a move as one whose file went to the bin, and
    // the bytes the disk got back by it; without them, what the search saw
    // of the file says (nothing for a link or a file with another name).
    void setInBin(int row, bool inBin);
    void setInBin(int row, bool inBin, qint64 freedBytes);
    // What the move of a row in the bin gave back; 0 for other rows.
    qint64 freedBytes(int row) const;
    // Rows a running move to the bin works on: their locks stay as they are
    // until it has ended, whoever asks (setLocks refuses them and says so).
    void setRowsHeld(const QList<int> &rows, bool hold);
    bool isHeld(int row) const;

    // The groups of the rows put in since the last search started only
    // share a name: their contents were never compared.
    void setSameNameOnly(bool only) { groupsShareNameOnly = only; }
    bool sameNameOnly() const { return groupsShareNameOnly; }

    // Puts the groups in that order, each group's rows together and in
    // their order: by space, the space a group's shown rows free (ties in
    // the search's order), worked out anew at each call. Rows put in later
    // go back to the search's order first, where the search counts them.
    void setOrder(ResultOrder order);
    ResultOrder order() const { return shownOrder; }

    // The group that holds row; an empty span for a row that is not there.
    ResultGroupRows groupOf(int row) const;
    // Every group, in row order, hidden rows included.
    QList<ResultGroupRows> groups() const;
    ResultGroupShare shownShareOfGroup(int row) const;

signals:
    // Rows were hidden or shown again.
    void shownRowsChanged();
    // setLocks was asked to change the lock of a held row, and did not.
    void heldLockRefused();
    // setOrder, or rows emptied: the order shown is another now.
    void orderChanged(ResultOrder order);

private:
    struct Row
    {
        DupEntry entry;
        quint8 colour = 0;
        bool locked = false;
        bool hidden = false;
        bool inBin = false;
        bool held = false;
        qint64 freedBytes = -1; // -1: as the entry says
        // Its place in the search's order, while another order is shown.
        int searchAt = 0;
        // Written on first use: the local time of every row drawn again
        // after each batch costs more than the rows themselves.
        mutable QString time;
        mutable bool timeWritten = false;
    };

    static const QString &timeText(const Row &row);
    int shownNumber(int row) const;
    bool holds(const QModelIndex &index) const;
    void putInHeld();
    QVariant cellData(const Row &row, int rowNumber, int column, int role) const;
    void changed(int first, int last, const QList<int> &roles);
    void reorderRows(const std::vector<int> &newOrder);
    void setShownOrder(ResultOrder order);

    std::vector<Row> rows;
    // Per row the number of shown rows up to it, itself included.
    mutable std::vector<int> shownNumbers;
    mutable bool numbersStale = true;
    int headCount = 0;
    QList<DupEntry> held;
    int heldAt = 0;
    int batchDepth = 0;
    bool groupsShareNameOnly = false;
    ResultOrder shownOrder = ResultOrder::Search;
};

#endif
