#include "filesizetext.h"

QString fileSizeText(qint64 size)
{
    // Single precision and six digits are deliberate: large sizes read like
    // 1073741824 B = 1.04858e+06 KB, as the dialog has always shown them.
    const float kilobytes = static_cast<float>(size) * (1.0f / 1024.0f);
    return QString::number(size) + " B = " + QString::number(kilobytes, 'g', 6) + " KB";
}
