/*
 * Holds the results in one vector and serves them to the views. A group is not stored: it runs
 * from an entry marked isFirst to the row before the next such entry, so the order of the rows
 * carries meaning. Entries come in through addEntry, wait in held while a batch is open, and reach
 * the vector in insertEntries, which first restores the search's order. setOrder moves whole
 * groups and uses searchAt to find the way back. Changes to locks, hiding and bin marks are
 * reported by changed; hiding also makes the row numbers stale.
 */
#include "resultsmodel.h"

#include "celllabel.h"
#include "columntexts.h"
#include "freedspace.h"
#include "pathnames.h"
#include "pathform.h"
#include "progresstext.h"
#include "timetext.h"

#include <algorithm>
#include <utility>

namespace {

// Rows held back by a batch go in at this many: whoever times the batch
// then sees what putting them in costs.
const qsizetype heldAtMost = 1000;

const QString lockedWhy = QStringLiteral("已锁定：取消锁定后才能移入回收站");

// An unknown size is negative and would lower a sum, so it counts as 0.
qint64 knownSize(const DupEntry &entry)
{
    return qMax<qint64>(0, entry.size);
}

} // namespace

QString fileShareText(qint64 size, int groupFiles, qint64 groupBytes)
{
    const QString sizeText = size < 0 ? QStringLiteral("未知") : byteSizeText(size);
    return QStringLiteral("大小：%1，本组 %2 个文件，共 %3")
        .arg(sizeText, countText(groupFiles), byteSizeText(groupBytes));
}

// Empty when the entry is neither a symbolic link nor one of several hard links.
QString nothingFreedText(const DupEntry &entry)
{
    if (entry.isSymbolicLink)
        return QStringLiteral("这是一个链接，移入回收站不会释放空间");
    // The count includes this name itself: with links at 3 the text speaks of 2 others.
    if (entry.links > 1)
        return QStringLiteral("此文件另有 %1 个硬链接，移入回收站不会释放空间")
            .arg(countText(entry.links - 1));
    return QString();
}

ResultsModel::ResultsModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    // Rows put in, taken out or put in another order number again.
    const auto renumber = [this] { numbersStale = true; };
    // Connected in the constructor, ahead of a view's own connections, so the numbers are already
    // stale when a view reacts to the same signal and asks for them. Hiding emits none of these
    // signals; setRowsHidden sets the flag itself.
    connect(this, &QAbstractItemModel::rowsInserted, this, renumber);
    connect(this, &QAbstractItemModel::rowsRemoved, this, renumber);
    connect(this, &QAbstractItemModel::rowsMoved, this, renumber);
    connect(this, &QAbstractItemModel::layoutChanged, this, renumber);
    connect(this, &QAbstractItemModel::modelReset, this, renumber);
}

int ResultsModel::shownNumber(int row) const
{
    // Counted again once after a change, not for each header section drawn.
    if (numbersStale) {
        shownNumbers.resize(rows.size());
        int shown = 0;
        for (size_t at = 0; at < rows.size(); ++at) {
            if (!rows[at].hidden)
                ++shown;
            // A hidden row takes the number of the shown row above it: shown, hidden, shown gives
            // 1, 1, 2.
            shownNumbers[at] = shown;
        }
        numbersStale = false;
    }
    // The row is not tested here; headerData does that before it asks.
    return shownNumbers[size_t(row)];
}

int ResultsModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(rows.size());
}

int ResultsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultsModel::data(const QModelIndex &index, int role) const
{
    if (!holds(index))
        return {};
    const Row &row = rows[size_t(index.row())];
    // These roles belong to the row and answer alike in each column; the rest depend on the cell.
    switch (role) {
    case EntryRole:
        return QVariant::fromValue(row.entry);
    case LockedRole:
        return row.locked;
    case TrashEnabledRole:
        return !row.locked;
    case InBinRole:
        return row.inBin;
    case HiddenRole:
        return row.hidden;
    case ColourRole:
        return groupColour(row.colour);
    default:
        return cellData(row, index.row(), index.column(), role);
    }
}

// What each cell shows and tells a screen reader; the cells that hold a
// control are named by their Qt::AccessibleTextRole.
QVariant ResultsModel::cellData(const Row &row, int rowNumber, int column, int role) const
{
    switch (column) {
    case LockColumn:
        if (role == Qt::CheckStateRole)
            return row.locked ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::AccessibleTextRole)
            return row.locked ? QStringLiteral("已锁定") : QStringLiteral("未锁定");
        return {};
    // The cell gives the path in its form for display. Code that needs the path itself takes it
    // from the entry.
    case PathColumn:
        if (role == Qt::DisplayRole)
            return shownPath(row.entry.path);
        if (role == Qt::ToolTipRole)
            return plainToolTip(shownPath(row.entry.path));
        return {};
    case NameColumn: {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return fileNameOfPath(row.entry.path);
        if (role != Qt::ToolTipRole && role != Qt::AccessibleDescriptionRole)
            return {};
        // Worked out when asked: it follows the rows of the group still shown.
        const ResultGroupShare share = shownShareOfGroup(rowNumber);
        // The size is this file's own, while count and bytes cover the rows of its group still
        // shown. With two shown files of 300 bytes each, the share is 2 files and 600 bytes.
        QString text = fileShareText(row.entry.size, share.files, share.bytes);
        if (const QString nothingFreed = nothingFreedText(row.entry); !nothingFreed.isEmpty())
            text += QLatin1Char('\n') + nothingFreed;
        if (role == Qt::AccessibleDescriptionRole)
            return text;
        return plainToolTip(fileNameOfPath(row.entry.path) + QLatin1Char('\n') + text);
    }
    case TimeColumn:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return timeText(row);
        return {};
    case DetailsColumn:
        if (role == Qt::AccessibleTextRole)
            return detailsButtonText();
        return {};
    case TrashColumn:
        if (role == Qt::AccessibleTextRole)
            return trashButtonText();
        // Why the button is off, where the pointer and a screen reader find it.
        if (role == Qt::AccessibleDescriptionRole)
            return row.locked ? lockedWhy : QStringLiteral("可用");
        if (role == Qt::ToolTipRole && row.locked)
            return lockedWhy;
        return {};
    default:
        return {};
    }
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Row numbers count the rows shown: hidden rows leave no gaps.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole && section >= 0
        && section < rowCount())
        return shownNumber(section);
    // Row numbers are dealt with above; what is left for the base class is other roles and
    // vertical sections out of range.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case LockColumn:
        return lockColumnText();
    case PathColumn:
        return QStringLiteral("路径（双击或右键打开）");
    case NameColumn:
        return fileNameColumnText();
    case TimeColumn:
        return timeColumnText();
    case DetailsColumn:
        return QStringLiteral("详细信息");
    case TrashColumn:
        return QStringLiteral("操作");
    default:
        return {};
    }
}

Qt::ItemFlags ResultsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Without this flag the lock cell would not count as one the user can check.
    if (index.column() == LockColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool ResultsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!holds(index))
        return false;
    // The lock is the one thing that can be written from outside through this call: by LockedRole
    // in whatever column, or by the check state in the lock column.
    if (role == LockedRole)
        setLocked(index.row(), value.toBool());
    else if (role == Qt::CheckStateRole && index.column() == LockColumn)
        setLocked(index.row(), value.toInt() == Qt::Checked);
    else
        return false;
    return true;
}

// The text is made at the first request and kept, which spares rows nobody scrolls to. The
// reference points into the row, so it must not be kept across a change of the rows.
const QString &ResultsModel::timeText(const Row &row)
{
    if (!row.timeWritten) {
        row.time = epochSecsToText(QStringLiteral("yyyy-MM-dd hh:mm:ss"), row.entry.mtime);
        row.timeWritten = true;
    }
    return row.time;
}

bool ResultsModel::holds(const QModelIndex &index) const
{
    // An index of another model, such as a proxy, is refused: its row number would mean a
    // different row here.
    return index.isValid() && index.model() == this && index.row() < rowCount()
        && index.column() < ColumnCount;
}

QString ResultsModel::groupColour(int groupCount)
{
    static const QStringList colours = {QStringLiteral("#f90"), QStringLiteral("#6cc"),
                                        QStringLiteral("#9c0")};
    // The second remainder keeps a negative count in range: 4 gives 1, "#6cc", and -1 gives 2,
    // "#9c0".
    return colours.at(((groupCount % 3) + 3) % 3);
}

void ResultsModel::insertEntries(int row, const QList<DupEntry> &entries)
{
    if (entries.isEmpty())
        return;
    // The search counts its rows in its own order.
    setOrder(ResultOrder::Search);
    // After "清空" during a search the rows still to come point past the end.
    row = qBound(0, row, rowCount());
    // The new rows are made ready first, so that only the move into the vector lies between
    // beginInsertRows and endInsertRows.
    std::vector<Row> added;
    added.reserve(size_t(entries.size()));
    for (const DupEntry &entry : entries) {
        // Counted before the colour is taken, so a head and the entries after it share one. The
        // first head makes the count 1 and gets colour 1, and its group keeps that until the next
        // head makes it 2.
        if (entry.isFirst)
            ++headCount;
        Row row;
        row.entry = entry;
        row.colour = quint8(((headCount % 3) + 3) % 3);
        // The head of a group starts locked, the others unlocked.
        row.locked = entry.isFirst;
        added.push_back(std::move(row));
    }
    // The last row is inclusive: 3 entries at row 5 are announced as rows 5 to 7.
    beginInsertRows(QModelIndex(), row, row + int(entries.size()) - 1);
    rows.insert(rows.begin() + row, std::make_move_iterator(added.begin()),
                std::make_move_iterator(added.end()));
    endInsertRows();
}

void ResultsModel::endBatch()
{
    // Batches may be nested; the held rows go in when the outermost one ends. An end without a
    // beginning is ignored.
    if (batchDepth > 0 && --batchDepth == 0)
        putInHeld();
}

void ResultsModel::addEntry(int row, const DupEntry &entry)
{
    if (batchDepth == 0) {
        insertEntries(row, {entry});
        return;
    }
    // An entry joins the held ones if it continues their run: with heldAt at 10 and 3 entries
    // held, row 13 joins. Another row, or a full run of heldAtMost, puts the held ones in first
    // and starts a new run.
    if (!held.isEmpty() && row == heldAt + held.size() && held.size() < heldAtMost) {
        held.append(entry);
        return;
    }
    // This must come before heldAt changes, since putInHeld still uses the old place.
    putInHeld();
    heldAt = row;
    held = {entry};
}

void ResultsModel::putInHeld()
{
    if (held.isEmpty())
        return;
    // Emptied before the insert, whose signals may lead back into this model; the same entries
    // cannot then go in twice.
    const QList<DupEntry> entries = std::exchange(held, {});
    insertEntries(heldAt, entries);
}

void ResultsModel::removeAll()
{
    // Held entries are not known to the views yet, so they are dropped without a signal, also when
    // the table is empty.
    held.clear();
    setShownOrder(ResultOrder::Search);
    if (rows.empty())
        return;
    beginResetModel();
    rows.clear();
    endResetModel();
}

void ResultsModel::clear()
{
    removeAll();
    // removeAll leaves the count alone, so rows added after it go on with the colours; here the
    // count starts again.
    headCount = 0;
}

// A row out of range gives an empty entry, and the queries below likewise answer false or empty,
// so callers may ask with a stale number.
DupEntry ResultsModel::entry(int row) const
{
    return row >= 0 && row < rowCount() ? rows[size_t(row)].entry : DupEntry();
}

bool ResultsModel::isLocked(int row) const
{
    return row >= 0 && row < rowCount() && rows[size_t(row)].locked;
}

bool ResultsModel::isHidden(int row) const
{
    return row >= 0 && row < rowCount() && rows[size_t(row)].hidden;
}

bool ResultsModel::isInBin(int row) const
{
    return row >= 0 && row < rowCount() && rows[size_t(row)].inBin;
}

QString ResultsModel::colour(int row) const
{
    return row >= 0 && row < rowCount() ? groupColour(rows[size_t(row)].colour) : QString();
}

void ResultsModel::setLocks(const QList<QPair<int, bool>> &locks)
{
    // This start is an empty range: if no lock changes, last stays below first and changed emits
    // nothing.
    int first = rowCount();
    int last = -1;
    bool refused = false;
    for (const auto &lock : locks) {
        // Tested before the hold, so asking a held row for the lock it already has is not a
        // refusal.
        if (lock.first < 0 || lock.first >= rowCount()
            || rows[size_t(lock.first)].locked == lock.second)
            continue;
        if (rows[size_t(lock.first)].held) {
            refused = true;
            continue;
        }
        rows[size_t(lock.first)].locked = lock.second;
        first = qMin(first, lock.first);
        last = qMax(last, lock.first);
    }
    // One signal spans the changed rows: locks changed at 2 and 7 report 2 to 7, the rows between
    // included. The roles listed are those that depend on the lock.
    changed(first, last,
            {Qt::CheckStateRole, Qt::AccessibleTextRole, Qt::AccessibleDescriptionRole,
             Qt::ToolTipRole, LockedRole, TrashEnabledRole});
    // Told once after the whole list, however many rows refused; the other rows have their new
    // locks by then.
    if (refused)
        emit heldLockRefused();
}

void ResultsModel::setRowsHeld(const QList<int> &heldRows, bool hold)
{
    // The held of a row bars changes of its lock and has nothing to do with the batch's list of
    // the same name. No role shows it, so no signal is sent.
    for (const int row : heldRows) {
        if (row >= 0 && row < rowCount())
            rows[size_t(row)].held = hold;
    }
}

bool ResultsModel::isHeld(int row) const
{
    return row >= 0 && row < rowCount() && rows[size_t(row)].held;
}

void ResultsModel::setRowsHidden(const QList<int> &hiddenRows, bool hidden)
{
    int first = rowCount();
    int last = -1;
    for (const int row : hiddenRows) {
        if (row < 0 || row >= rowCount() || rows[size_t(row)].hidden == hidden)
            continue;
        rows[size_t(row)].hidden = hidden;
        first = qMin(first, row);
        last = qMax(last, row);
    }
    // When no row changed, neither the numbers nor the listeners are troubled.
    if (last < 0)
        return;
    // Set before the signals, since a view may ask for the numbers while it handles them.
    numbersStale = true;
    changed(first, last, {HiddenRole});
    // Hiding or showing a row shifts the numbers below it too, so the range runs to the last row
    // and not just to the last one changed.
    emit headerDataChanged(Qt::Vertical, first, rowCount() - 1);
    emit shownRowsChanged();
}

void ResultsModel::setInBin(int row, bool inBin)
{
    // -1 says that the bytes freed are not known; freedBytes then works them out from the entry.
    setInBin(row, inBin, -1);
}

void ResultsModel::setInBin(int row, bool inBin, qint64 freedBytes)
{
    if (row < 0 || row >= rowCount())
        return;
    // Stored even when the bin mark stays as it is, so a second call can correct the figure. That
    // alone sends no signal.
    rows[size_t(row)].freedBytes = freedBytes;
    if (rows[size_t(row)].inBin == inBin)
        return;
    rows[size_t(row)].inBin = inBin;
    changed(row, row, {InBinRole});
}

qint64 ResultsModel::freedBytes(int row) const
{
    if (!isInBin(row))
        return 0;
    const Row &shown = rows[size_t(row)];
    // A recorded 0 is a real answer, a move that freed nothing; only a negative value falls back
    // on the entry.
    return shown.freedBytes >= 0 ? shown.freedBytes : spaceFreedByMove(shown.entry);
}

void ResultsModel::changed(int first, int last, const QList<int> &roles)
{
    if (last >= first)
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1), roles);
}

void ResultsModel::setOrder(ResultOrder order)
{
    // The space order is not cut short here, because picking it again works it out anew.
    if (order == ResultOrder::Search && shownOrder == ResultOrder::Search)
        return;
    // Only while the search's order is shown is a row's place in the vector also its place in the
    // search. Writing searchAt at another time would lose the way back.
    if (shownOrder == ResultOrder::Search) {
        for (size_t at = 0; at < rows.size(); ++at)
            rows[at].searchAt = int(at);
    }
    // Turns searchAt round: for each place in the search, the row that holds it now. Rows with
    // searchAt 2, 0, 1 give 1, 2, 0. It relies on the places being 0 up to the row count without
    // gaps or repeats, which insertEntries keeps by returning to the search's order first.
    std::vector<int> bySearch(rows.size());
    for (size_t at = 0; at < rows.size(); ++at)
        bySearch[size_t(rows[at].searchAt)] = int(at);
    if (order == ResultOrder::Search) {
        reorderRows(bySearch);
        setShownOrder(order);
        return;
    }

    // A group as places in bySearch, not as rows of the table; end is one past its last member.
    struct Span
    {
        size_t first = 0;
        size_t end = 0;
        qint64 bytes = 0;
    };
    std::vector<Span> spans;
    QList<DupEntry> shown;
    for (size_t at = 0; at < bySearch.size();) {
        size_t end = at + 1;
        while (end < bySearch.size() && !rows[size_t(bySearch[end])].entry.isFirst)
            ++end;
        // Hidden members do not count towards the bytes, but they stay in the span and move with
        // their group.
        shown.clear();
        for (size_t member = at; member < end; ++member) {
            const Row &row = rows[size_t(bySearch[member])];
            if (!row.hidden)
                shown << row.entry;
        }
        spans.push_back({at, end, groupFreeableBytes(shown)});
        at = end;
    }
    // Rows ahead of the first head (put in after "清空") have no head to
    // open their group: anywhere else they would join the group above them.
    const bool headless = !rows.empty() && !rows[size_t(bySearch.front())].entry.isFirst;
    // Stable, so groups that free the same keep the search's order between them. As the spans were
    // read in that order, the result does not depend on the order shown before.
    std::stable_sort(spans.begin() + (headless ? 1 : 0), spans.end(),
                     [](const Span &a, const Span &b) { return a.bytes > b.bytes; });
    std::vector<int> newOrder;
    newOrder.reserve(rows.size());
    for (const Span &span : spans) {
        for (size_t member = span.first; member < span.end; ++member)
            newOrder.push_back(bySearch[member]);
    }
    reorderRows(newOrder);
    setShownOrder(order);
}

// newOrder holds, for each row to be, the row it was. One layout change:
// the views, their hidden rows and every persistent index (the bin's steps
// to take back, the current cell) follow the rows.
void ResultsModel::reorderRows(const std::vector<int> &newOrder)
{
    // If no row would move, the views are spared a layout change; the caller still records the new
    // order.
    bool same = true;
    for (size_t at = 0; at < newOrder.size() && same; ++at)
        same = newOrder[at] == int(at);
    if (same)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The reverse of newOrder, from old row to new: 2, 0, 1 becomes 1, 2, 0, so old row 2 is now
    // row 0.
    std::vector<int> newRowOf(rows.size());
    for (size_t at = 0; at < newOrder.size(); ++at)
        newRowOf[size_t(newOrder[at])] = int(at);
    // Read after layoutAboutToBeChanged, because views may create persistent indexes in answer to
    // it and those must be moved as well.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &old : from)
        to << index(newRowOf[size_t(old.row())], old.column());
    changePersistentIndexList(from, to);
    std::vector<Row> moved;
    moved.reserve(rows.size());
    // newOrder names each old row once, so no row is moved from twice.
    for (const int old : newOrder)
        moved.push_back(std::move(rows[size_t(old)]));
    rows = std::move(moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultsModel::setShownOrder(ResultOrder order)
{
    // The new order is stored before the signal, so a slot that asks for the order gets the new
    // one. Setting the same order again is silent.
    if (std::exchange(shownOrder, order) != order)
        emit orderChanged(order);
}

ResultGroupRows ResultsModel::groupOf(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    ResultGroupRows group{row, row};
    // Walks up to the head and then down to the row before the next one. With heads at 0 and 3 in
    // 5 rows, row 4 gives 3 to 4. Rows ahead of the first head form a group that starts at row 0.
    while (group.first > 0 && !rows[size_t(group.first)].entry.isFirst)
        --group.first;
    while (group.last + 1 < rowCount() && !rows[size_t(group.last + 1)].entry.isFirst)
        ++group.last;
    return group;
}

QList<ResultGroupRows> ResultsModel::groups() const
{
    QList<ResultGroupRows> spans;
    for (int row = 0; row < rowCount(); ++row) {
        // The first row opens a span even if it is no head, which agrees with groupOf.
        if (spans.isEmpty() || rows[size_t(row)].entry.isFirst)
            spans.append({row, row});
        else
            spans.last().last = row;
    }
    return spans;
}

ResultGroupShare ResultsModel::shownShareOfGroup(int row) const
{
    ResultGroupShare share;
    const ResultGroupRows group = groupOf(row);
    for (int at = group.first; at >= 0 && at <= group.last; ++at) {
        if (rows[size_t(at)].hidden)
            continue;
        ++share.files;
        // A file of unknown size still counts as a file but adds no bytes.
        share.bytes += knownSize(rows[size_t(at)].entry);
    }
    return share;
}
