#ifndef FILESIZETEXT_H
#define FILESIZETEXT_H

#include <QString>
#include <QtGlobal>

// "1536 B = 1.5 KB": the byte count, then the kilobytes in single precision
// with at most six significant digits.
QString fileSizeText(qint64 size);

#endif
