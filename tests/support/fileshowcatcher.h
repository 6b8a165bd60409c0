#ifndef FILESHOWCATCHER_H
#define FILESHOWCATCHER_H

#include "fileshow.h"

#include <QStringList>

// Stands in for the file manager asked to show a file selected in its
// folder, which would open windows: records each file and gives `answer`.
class FileShowCatcher
{
public:
    explicit FileShowCatcher(bool answer = true)
        : answer(answer)
    {
        setFileShowHook([this](const QString &file) {
            files << file;
            return this->answer;
        });
    }
    ~FileShowCatcher() { setFileShowHook(nullptr); }
    FileShowCatcher(const FileShowCatcher &) = delete;
    FileShowCatcher &operator=(const FileShowCatcher &) = delete;

    QStringList files;
    bool answer;
};

#endif
