/*
 * Supplies sample settings records and their written form, and helpers that read, remove and look
 * around the settings file in the working folder.
 */
#include "settingsfixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

QByteArray defaultDocument()
{
    // Tests compare this byte for byte, so the order of the members and the lack of spaces matter.
    return QByteArrayLiteral(
        "{\"admit\":{\"enable\":false,\"ext\":\"\"},"
        "\"contrast\":{\"md5\":true,\"name\":false},"
        "\"depth\":{\"all\":true,\"first\":false},"
        "\"exclude\":{\"enable\":true,\"ext\":\"\",\"hide\":true,\"lnk\":true,\"sub\":false}}");
}

SearchSettings allOffSettings()
{
    SearchSettings s;
    s.contrastMd5 = false;
    s.contrastName = false;
    s.depthAll = false;
    s.depthFirst = false;
    s.admitEnable = false;
    s.admitExt.clear();
    s.excludeEnable = false;
    s.excludeHide = false;
    s.excludeLnk = false;
    s.excludeSub = false;
    s.excludeExt.clear();
    return s;
}

SearchSettings allOffRead()
{
    SearchSettings s = allOffSettings();
    s.contrastMd5 = true;
    s.depthAll = true;
    return s;
}

void removeSettingsFile()
{
    const QString name = searchSettingsFileName();
    const QFileInfo info(name);
    // isDir() follows links. A link to a folder must take the other branch, where only the link
    // goes and the folder's contents stay.
    if (info.isDir() && !info.isSymLink())
        QDir(name).removeRecursively();
    else
        QFile::remove(name);
}

QByteArray settingsFileBytes()
{
    QFile file(searchSettingsFileName());
    // A FIFO or a device is turned away before open(), which could block on it.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QStringList strayTempFiles()
{
    const QString name = searchSettingsFileName();
    // The pattern matches the settings file too, so its name is taken out of the list afterwards.
    QStringList stray = QDir().entryList({name + QLatin1Char('*')},
                                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    stray.removeAll(name);
    return stray;
}

char *toString(const SearchSettings &settings)
{
    QString json = searchSettingsToJson(settings);
    // Keeps a failure message readable. The size shown is that of the whole text, as it is read
    // before json is replaced.
    if (json.size() > 400)
        json = json.left(400) + QStringLiteral("…(%1 chars)").arg(json.size());
    return QTest::toString(json);
}
