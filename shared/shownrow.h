#ifndef SHOWNROW_H
#define SHOWNROW_H

class QTableView;

// The row that takes the place of row once it is hidden: the next row still
// shown, else the last shown one before it; -1 when no row is shown.
int rowShownInPlaceOf(const QTableView *table, int row);

#endif
