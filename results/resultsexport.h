#ifndef RESULTSEXPORT_H
#define RESULTSEXPORT_H

#include "dupentry.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ResultsModel;

enum class ExportFormat { Csv, Json };

// One shown row as it is exported: its group's number among the groups
// exported (from 1), its entry and its lock.
struct ExportRow
{
    int group = 0;
    DupEntry entry;
    bool locked = false;
};

// The shown rows in table order.
QList<ExportRow> shownRowsForExport(const ResultsModel &model);

// UTF-8 with a byte-order mark, so that spreadsheet programs read the
// Chinese; a header line, then one line per row: group, path, file name,
// size in bytes, modification time, locked ("是" or "否"). A text cell that
// a spreadsheet would read as a formula ("=", "+", "-", "@", a tab or a
// carriage return first) begins with a quote "'".
QByteArray exportCsv(const QList<ExportRow> &rows);
// The document of `dupscan --json`, each group with its locks. Groups that
// only share a name say so ("sameNameOnly") and count no space to free.
QByteArray exportJson(const QList<ExportRow> &rows, bool sameNameOnly = false);

// The format a chosen file name asks for: ".json" JSON, otherwise CSV.
ExportFormat exportFormatOf(const QString &path);

// Writes bytes to path whole or not at all: an existing file is replaced
// only once the new one is complete, and what is no regular file (a folder,
// a device, a pipe, a socket, or a link to one) never. False with the reason
// on failure.
bool writeExportFile(const QString &path, const QByteArray &bytes, QString *error);

#endif
