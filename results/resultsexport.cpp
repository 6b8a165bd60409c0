#include "resultsexport.h"

#include "columntexts.h"
#include "freedspace.h"
#include "pathform.h"
#include "pathnames.h"
#include "resultsmodel.h"
#include "resultsjson.h"
#include "systemreason.h"
#include "timetext.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// A spreadsheet takes a cell that begins with one of these for a formula
// (a file may be named "=HYPERLINK(…)"): a quote in front keeps it text.
bool readAsFormula(const QString &text)
{
    static const QString starts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && starts.contains(text.front());
}

// Kept as text, then quoted when it holds a separator, a quote or a line
// break, quotes doubled.
QByteArray csvField(const QString &text)
{
    QByteArray field = readAsFormula(text) ? "'" + text.toUtf8() : text.toUtf8();
    if (!field.contains(',') && !field.contains('"') && !field.contains('\n')
        && !field.contains('\r'))
        return field;
    field.replace("\"", "\"\"");
    return '"' + field + '"';
}

} // namespace

QList<ExportRow> shownRowsForExport(const ResultsModel &model)
{
    QList<ExportRow> rows;
    int group = 0;
    const QList<ResultGroupRows> groups = model.groups();
    for (const ResultGroupRows &span : groups) {
        bool counted = false;
        for (int row = span.first; row <= span.last; ++row) {
            if (model.isHidden(row))
                continue;
            if (!counted)
                ++group;
            counted = true;
            rows.append({group, model.entry(row), model.isLocked(row)});
        }
    }
    return rows;
}

QByteArray exportCsv(const QList<ExportRow> &rows)
{
    const QStringList header = {QStringLiteral("组"), QStringLiteral("路径"),
                                fileNameColumnText(), QStringLiteral("大小"),
                                timeColumnText(),     lockColumnText()};
    QByteArray csv("\xEF\xBB\xBF");
    QList<QByteArray> fields;
    for (const QString &name : header)
        fields << csvField(name);
    csv += fields.join(',') + "\r\n";
    for (const ExportRow &row : rows) {
        fields.clear();
        fields << QByteArray::number(row.group) << csvField(shownPath(row.entry.path))
               << csvField(fileNameOfPath(row.entry.path))
               << (row.entry.size < 0 ? QByteArray() : QByteArray::number(row.entry.size))
               << csvField(epochSecsToText(QStringLiteral("yyyy-MM-dd hh:mm:ss"), row.entry.mtime))
               << csvField(row.locked ? QStringLiteral("是") : QStringLiteral("否"));
        csv += fields.join(',') + "\r\n";
    }
    return csv;
}

QByteArray exportJson(const QList<ExportRow> &rows, bool sameNameOnly)
{
    QList<ResultGroupPaths> groups;
    // As the window counts it: a link or a file's second name frees nothing.
    QList<QList<DupEntry>> members;
    for (const ExportRow &row : rows) {
        if (groups.size() < row.group) {
            groups.append(ResultGroupPaths());
            members.append(QList<DupEntry>());
        }
        members.last().append(row.entry);
        groups.last().paths.append(row.entry.path);
        groups.last().locked.append(row.locked);
        groups.last().files.append(ResultFile{row.entry.size, row.entry.mtime, row.entry.links});
    }
    qint64 duplicateBytes = 0;
    for (const QList<DupEntry> &group : members)
        duplicateBytes += groupFreeableBytes(group);
    QJsonObject summary{{"groups", double(groups.size())}, {"files", double(rows.size())}};
    // Files that only share a name are not known to be space to free.
    if (sameNameOnly)
        summary.insert(QStringLiteral("sameNameOnly"), true);
    else
        summary.insert(QStringLiteral("duplicateBytes"), double(duplicateBytes));
    return QJsonDocument(resultsDocument(groups, summary)).toJson(QJsonDocument::Indented);
}

ExportFormat exportFormatOf(const QString &path)
{
    return path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive) ? ExportFormat::Json
                                                                      : ExportFormat::Csv;
}

bool writeExportFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // The new file is renamed over what the name leads to once links are
    // followed: a device, a pipe or a socket there (as root even /dev/null)
    // would become a plain file. Only a regular file, or nothing, is replaced.
    const QFileInfo existing(path);
    if (existing.exists() && !existing.isFile()) {
        if (error)
            *error = QStringLiteral("此位置不是普通文件，不会替换它");
        return false;
    }
    QSaveFile file(path);
    // Unbuffered, with every write checked: Qt 6.4's buffered QSaveFile
    // commits a file cut short by a full disk and says it went well.
    bool ok = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    // The system's code of the call that failed, read before anything else
    // can change it: its reason is told in Chinese whatever the locale.
    int code = ok ? 0 : lastPlatformError();
    for (qint64 written = 0; ok && written < bytes.size();) {
        const qint64 step = file.write(bytes.constData() + written, bytes.size() - written);
        ok = step > 0;
        if (!ok)
            code = lastPlatformError();
        written += qMax<qint64>(step, 0);
    }
    if (ok) {
        if (file.commit())
            return true;
        code = lastPlatformError();
    }
    if (error)
        *error = code != 0 ? platformReasonText(code) : file.errorString();
    file.cancelWriting();
    return false;
}
