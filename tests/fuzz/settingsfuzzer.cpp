// libFuzzer target: any set.conf content must parse without crashing, hanging
// or leaking, and what it parses to must survive a write and a read unchanged.
// A text with no settings object is damaged and reads as the defaults.
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdlib>

#include "searchsettings.h"

static bool survivesUtf8(const QString &text)
{
    // A JSON "\ud800" escape yields a lone surrogate, which no UTF-8 file can
    // hold; such strings are left out of the round-trip check.
    return QString::fromUtf8(text.toUtf8()) == text;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    bool damaged = false;
    const SearchSettings parsed = parseSearchSettings(QString::fromUtf8(bytes), &damaged);

    // A damaged text reads as the defaults; any reading chooses a comparison
    // and a depth, so that the dialog and the search agree on them.
    if (damaged && parsed != SearchSettings())
        std::abort();
    if ((!parsed.contrastMd5 && !parsed.contrastName) || (!parsed.depthAll && !parsed.depthFirst))
        std::abort();
    // A size range reads as bounds the search can use: none below 0, and no
    // largest size below the smallest.
    if (parsed.sizeMin < 0 || parsed.sizeMax < 0
        || (parsed.sizeMax != 0 && parsed.sizeMax < parsed.sizeMin))
        std::abort();
    // Excluded folders come trimmed, never empty, each once.
    if (cleanExcludeFolders(parsed.excludeFolders) != parsed.excludeFolders)
        std::abort();
    bool foldersSurvive = true;
    for (const QString &entry : parsed.excludeFolders)
        foldersSurvive = foldersSurvive && survivesUtf8(entry);
    if (survivesUtf8(parsed.admitExt) && survivesUtf8(parsed.excludeExt) && foldersSurvive) {
        const QString json = searchSettingsToJson(parsed);
        bool reparsedDamaged = true;
        if (json.contains(QLatin1Char('\n'))
            || parseSearchSettings(json, &reparsedDamaged) != parsed || reparsedDamaged)
            std::abort();
    }
    return 0;
}
