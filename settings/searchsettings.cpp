#include "searchsettings.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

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
        && a.excludeExt == b.excludeExt;
}

bool comparesByName(const SearchSettings &settings)
{
    return settings.contrastName && !settings.contrastMd5;
}

QString searchSettingsFileName()
{
    return QStringLiteral("set.conf");
}

SearchSettings loadSearchSettings()
{
    return loadSearchSettingsFrom(searchSettingsFileName());
}

SearchSettings loadSearchSettingsFrom(const QString &fileName)
{
    if (!QFileInfo(fileName).isFile())
        return SearchSettings();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return SearchSettings();
    // The writer keeps the whole document on one line; anything after it is
    // not ours.
    const QString line = QString::fromUtf8(file.readLine());
    file.close();
    return parseSearchSettings(line);
}

SearchSettings parseSearchSettings(const QString &text)
{
    // A missing key reads as false or "", not as its default: only a missing
    // file means "use the defaults".
    const QJsonObject root = QJsonDocument::fromJson(text.toUtf8()).object();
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
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

bool saveSearchSettings(const SearchSettings &settings)
{
    // The new file is renamed over what the name leads to once links are
    // followed, so a device, FIFO or socket there would become a file (as
    // root even the system's /dev/zero), and writing in place would open it.
    // Only a regular file, or nothing at all, is ours to replace.
    const QFileInfo existing(searchSettingsFileName());
    if (existing.exists() && !existing.isFile())
        return false;
    // Written beside the old file and renamed over it, so a full disk or a
    // crash mid-write leaves the previous settings rather than a torn file.
    QSaveFile file(searchSettingsFileName());
    // A folder the user may not write in still lets a writable set.conf be
    // rewritten in place, without the safety of the rename.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = searchSettingsToJson(settings).toUtf8();
    // Qt 6.4's commit() renames even after the buffered write failed (disk
    // full), so the flush is checked first; without commit() the destructor
    // throws the temporary file away.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return file.commit();
}
