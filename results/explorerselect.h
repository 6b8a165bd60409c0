#ifndef EXPLORERSELECT_H
#define EXPLORERSELECT_H

#include <QString>

// Explorer's command line for the file: /select,"C:\a b\c.txt", the path in
// Windows form in quotes after the comma; in one pair of quotes as a whole,
// as QProcess would write it, Explorer does not read it. Windows only
// (fileshow_win.cpp).
QString explorerSelectArguments(const QString &file);

#endif
