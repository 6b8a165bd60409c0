#ifndef ROWSANDRUNS_H
#define ROWSANDRUNS_H

#include <QStringList>

// The options of a benchmark over a table: how many rows it shows and how
// many times each measure is run.
struct RowsAndRuns
{
    int rows = 1000;
    int runs = 7;
};

// Reads "--rows N" and "--runs N" after the program's name into options,
// whose values stay as given where an option is absent. False for anything
// else, a missing value, or a count that is not positive.
bool parseRowsAndRuns(const QStringList &args, RowsAndRuns *options);

#endif
