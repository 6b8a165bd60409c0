#ifndef COLUMNTEXTS_H
#define COLUMNTEXTS_H

#include <QString>

// The results' words for their columns and buttons, said alike by the
// table's header, its cells to a screen reader, the buttons and the
// export's header.
QString lockColumnText();     // "锁定"
QString fileNameColumnText(); // "文件名"
QString timeColumnText();     // "修改时间"
QString detailsButtonText();  // "查看"
QString trashButtonText();    // "移入回收站"

#endif
