#ifndef NOTICE_H
#define NOTICE_H

#include <QString>

// The one way the program shows a message: a modal box of kind "success",
// "information", "question" or "fail". Returns the standard button that
// closed it, or 0 without showing anything for an unknown kind. A run of the
// text without a blank longer than a few hundred characters (a deep path) is
// shortened in the middle with "…", keeping its start and its end.
int showNotice(const QString &title, const QString &text, const QString &kind);

#endif
