/*
 * Parses the benchmarks' two count options, storing each value as soon as it is read, so a failure
 * further on leaves the earlier ones changed.
 */
#include "rowsandruns.h"

bool parseRowsAndRuns(const QStringList &args, RowsAndRuns *options)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        bool ok = i + 1 < args.size();
        if (arg == QLatin1String("--rows") && ok)
            options->rows = args[++i].toInt(&ok);
        else if (arg == QLatin1String("--runs") && ok)
            options->runs = args[++i].toInt(&ok);
        else
            ok = false;
        if (!ok || options->rows <= 0 || options->runs <= 0)
            return false;
    }
    return true;
}
