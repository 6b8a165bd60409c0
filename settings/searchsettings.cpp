#include "searchsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSaveFile>
#include <QStorageInfo>

bool operator==(const SearchSettings &a, const SearchSettings &b)
{
    return a.contrastMd5 == b.contrastMd5
        && a.contrastName == b.contrastName
        && a.depthAll == b.depthAll
        && a.depthFirst == b.depthFirst
        && a.admitEnable == b.admitEnable
        && a.admitExt == b.admitExt
        && a.excludeEnable == b.excludeEnable
        && a.excludeHide == b.excludeHide
        && a.excludeLnk == b.excludeLnk
        && a.excludeSub == b.excludeSub
        && a.excludeExt == b.excludeExt
        && a.sizeMin == b.sizeMin
        && a.sizeMax == b.sizeMax
        && a.excludeFolders == b.excludeFolders;
}

bool comparesByName(const SearchSettings &settings)
{
    return settings.contrastName && !settings.contrastMd5;
}

QString searchSettingsFileName()
{
    return QStringLiteral("set.conf");
}

SettingsReading readSearchSettings()
{
    return readSearchSettingsFrom(searchSettingsFileName());
}

SettingsReading readSearchSettingsFrom(const QString &fileName)
{
    SettingsReading reading;
    // A FIFO or a device named set.conf is never opened: the open of a pipe
    // without a writer would wait for ever, and a device may never end.
    if (!QFileInfo(fileName).isFile())
        return reading;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return reading;
    // The writer keeps the whole document on one line; anything after it is
    // not ours. A little past the limit is enough to tell a line that fits
    // from a longer one, whatever the file's size.
    QByteArray line = file.readLine(settingsLineLimit + 3);
    const bool ended = line.endsWith('\n');
    if (ended)
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    if (line.size() > settingsLineLimit || (!ended && !file.atEnd())) {
        reading.damaged = true;
        return reading;
    }
    file.close();
    reading.settings = parseSearchSettings(QString::fromUtf8(line), &reading.damaged);
    return reading;
}

SearchSettings loadSearchSettings()
{
    return readSearchSettings().settings;
}

SearchSettings loadSearchSettingsFrom(const QString &fileName)
{
    return readSearchSettingsFrom(fileName).settings;
}

namespace {

// Only a whole number of bytes from 0 up is a bound: 1.5, "10", true or -1
// mean none rather than a guess at what the user meant.
qint64 readSizeBound(const QJsonValue &value)
{
    if (!value.isDouble())
        return 0;
    return qMax(value.toInteger(-1), qint64(0));
}

// A largest size below the smallest would leave no file to search; the
// smallest is the one kept, as the bound that narrows less.
void dropCrossedBound(qint64 sizeMin, qint64 &sizeMax)
{
    if (sizeMax != 0 && sizeMax < sizeMin)
        sizeMax = 0;
}

QStringList readExcludeFolders(const QJsonValue &value)
{
    QStringList entries;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        if (entry.isString())
            entries << entry.toString();
    }
    return cleanExcludeFolders(entries);
}

} // namespace

QStringList cleanExcludeFolders(const QStringList &entries)
{
    QStringList clean;
    QSet<QString> seen;
    for (const QString &entry : entries) {
        const QString trimmed = entry.trimmed();
        if (trimmed.isEmpty() || seen.contains(trimmed))
            continue;
        seen.insert(trimmed);
        clean << trimmed;
    }
    return clean;
}

SearchSettings parseSearchSettings(const QString &text, bool *damaged)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (damaged)
        *damaged = !document.isObject();
    // A cut file, or one spread over several lines, is no record the user
    // made: read as every member false it would search by content for only
    // the first copy, hidden files included, and the dialog would show a
    // search by name. The defaults are what a missing file gives.
    if (!document.isObject())
        return SearchSettings();

    // A missing key reads as false or "", not as its default.
    const QJsonObject root = document.object();
    const QJsonObject contrast = root.value(QLatin1String("contrast")).toObject();
    const QJsonObject depth = root.value(QLatin1String("depth")).toObject();
    const QJsonObject admit = root.value(QLatin1String("admit")).toObject();
    const QJsonObject exclude = root.value(QLatin1String("exclude")).toObject();

    SearchSettings settings;
    settings.contrastMd5 = contrast.value(QLatin1String("md5")).toBool(false);
    settings.contrastName = contrast.value(QLatin1String("name")).toBool(false);
    settings.depthAll = depth.value(QLatin1String("all")).toBool(false);
    settings.depthFirst = depth.value(QLatin1String("first")).toBool(false);
    settings.admitEnable = admit.value(QLatin1String("enable")).toBool(false);
    settings.admitExt = admit.value(QLatin1String("ext")).toString();
    settings.excludeEnable = exclude.value(QLatin1String("enable")).toBool(false);
    settings.excludeHide = exclude.value(QLatin1String("hide")).toBool(false);
    settings.excludeLnk = exclude.value(QLatin1String("lnk")).toBool(false);
    settings.excludeSub = exclude.value(QLatin1String("sub")).toBool(false);
    settings.excludeExt = exclude.value(QLatin1String("ext")).toString();

    // Absent from every document written before these keys existed, so a
    // missing one is the default: no bound, no folder left out.
    const QJsonObject size = root.value(QLatin1String("size")).toObject();
    settings.sizeMin = readSizeBound(size.value(QLatin1String("min")));
    settings.sizeMax = readSizeBound(size.value(QLatin1String("max")));
    dropCrossedBound(settings.sizeMin, settings.sizeMax);
    const QJsonObject folders = root.value(QLatin1String("folders")).toObject();
    settings.excludeFolders = readExcludeFolders(folders.value(QLatin1String("exclude")));

    // The dialog shows one choice of each pair and the search acts on one;
    // with neither chosen the two would differ.
    const SearchSettings defaults;
    if (!settings.contrastMd5 && !settings.contrastName) {
        settings.contrastMd5 = defaults.contrastMd5;
        settings.contrastName = defaults.contrastName;
    }
    if (!settings.depthAll && !settings.depthFirst) {
        settings.depthAll = defaults.depthAll;
        settings.depthFirst = defaults.depthFirst;
    }
    return settings;
}

QString searchSettingsToJson(const SearchSettings &settings)
{
    QJsonObject contrast;
    contrast.insert(QLatin1String("md5"), settings.contrastMd5);
    contrast.insert(QLatin1String("name"), settings.contrastName);

    QJsonObject depth;
    depth.insert(QLatin1String("all"), settings.depthAll);
    depth.insert(QLatin1String("first"), settings.depthFirst);

    QJsonObject admit;
    admit.insert(QLatin1String("enable"), settings.admitEnable);
    admit.insert(QLatin1String("ext"), settings.admitExt);

    QJsonObject exclude;
    exclude.insert(QLatin1String("enable"), settings.excludeEnable);
    exclude.insert(QLatin1String("hide"), settings.excludeHide);
    exclude.insert(QLatin1String("lnk"), settings.excludeLnk);
    exclude.insert(QLatin1String("sub"), settings.excludeSub);
    exclude.insert(QLatin1String("ext"), settings.excludeExt);

    QJsonObject root;
    root.insert(QLatin1String("contrast"), contrast);
    root.insert(QLatin1String("depth"), depth);
    root.insert(QLatin1String("admit"), admit);
    root.insert(QLatin1String("exclude"), exclude);
    // Written as the reader would take them, so what is saved is what the
    // next search uses.
    const qint64 sizeMin = qMax(settings.sizeMin, qint64(0));
    qint64 sizeMax = qMax(settings.sizeMax, qint64(0));
    dropCrossedBound(sizeMin, sizeMax);
    if (sizeMin != 0 || sizeMax != 0) {
        QJsonObject size;
        size.insert(QLatin1String("max"), QJsonValue(sizeMax));
        size.insert(QLatin1String("min"), QJsonValue(sizeMin));
        root.insert(QLatin1String("size"), size);
    }
    const QStringList excludeFolders = cleanExcludeFolders(settings.excludeFolders);
    if (!excludeFolders.isEmpty()) {
        QJsonObject folders;
        folders.insert(QLatin1String("exclude"), QJsonArray::fromStringList(excludeFolders));
        root.insert(QLatin1String("folders"), folders);
    }
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

namespace {

bool writeAtStart(QFile &file, const QByteArray &bytes)
{
    return file.seek(0) && file.write(bytes) == bytes.size();
}

// For a folder that takes no new file, so no rename can make the change
// whole: the old bytes the new document covers are kept, and put back when
// the write fails part-way. Past them the old file is never touched until
// the new document is in.
bool rewriteInPlace(const QString &name, const QByteArray &bytes)
{
    // Unbuffered, so a full disk fails the write itself and not a later flush.
    QFile file(name);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return false;
    const qint64 oldSize = file.size();
    const qint64 growth = bytes.size() - oldSize;
    if (growth > 0) {
        const QStorageInfo storage(name);
        if (storage.isValid() && storage.bytesAvailable() >= 0
            && storage.bytesAvailable() < growth + qMax(storage.blockSize(), 0))
            return false;
    }
    const QByteArray oldHead = file.read(bytes.size());
    if (oldHead.size() != qMin(oldSize, qint64(bytes.size())))
        return false;
    if (writeAtStart(file, bytes) && file.resize(bytes.size()))
        return true;
    // Rewriting bytes already on the disk needs no more space.
    writeAtStart(file, oldHead);
    file.resize(oldSize);
    return false;
}

} // namespace

bool saveSearchSettings(const SearchSettings &settings)
{
    const QByteArray bytes = searchSettingsToJson(settings).toUtf8();
    // The reader would take a longer line for a damaged file.
    if (bytes.size() > settingsLineLimit)
        return false;
    // The new file is renamed over what the name leads to once links are
    // followed, so a device, FIFO or socket there would become a file (as
    // root even the system's /dev/zero), and writing in place would open it.
    // Only a regular file, or nothing at all, is ours to replace.
    const QString name = searchSettingsFileName();
    const QFileInfo existing(name);
    if (existing.exists() && !existing.isFile())
        return false;
    // Written beside the file the name leads to (QSaveFile follows links and
    // keeps the old file's permissions) and renamed over it, so a full disk or
    // a crash mid-write leaves the previous settings rather than a torn file.
    QSaveFile file(name);
    if (file.open(QIODevice::WriteOnly)) {
        // Qt 6.4's commit() renames even after the buffered write failed
        // (disk full), so the flush is checked first; without commit() the
        // destructor throws the temporary file away.
        if (file.write(bytes) != bytes.size() || !file.flush())
            return false;
        return file.commit();
    }
    // A folder the user may not write in still lets a writable set.conf be
    // rewritten. A read-only one is not, as QSaveFile refuses it too: under
    // wine its attribute would not keep a write in place out.
    if (!existing.isFile() || !existing.isWritable())
        return false;
    return rewriteInPlace(name, bytes);
}
