/*
 * Compacts the file list in place in one pass.
 */
#include "collectedfiles.h"

std::vector<qint32> CollectedFiles::removeFiles(const std::vector<bool> &dropped)
{
    const qsizetype n = count();
    std::vector<qint32> newPos(size_t(n), -1);
    qint32 kept = 0;
    size_t folder = 0;
    for (qsizetype pos = 0; pos < n; ++pos) {
        // With ends {2, 3} and position 1 dropped, the ends become {1, 2} and the result is {0,
        // -1, 1}.
        for (; folder < folderEnds.size() && folderEnds[folder] <= pos; ++folder)
            folderEnds[folder] = kept;
        if (dropped[size_t(pos)])
            continue;
        newPos[size_t(pos)] = kept;
        files[size_t(kept)] = files[size_t(pos)];
        ++kept;
    }
    // Ends equal to n are left for here.
    for (; folder < folderEnds.size(); ++folder)
        folderEnds[folder] = kept;
    files.resize(size_t(kept));
    files.shrink_to_fit();
    return newPos;
}
