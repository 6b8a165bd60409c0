#ifndef UNOPENEDFILES_H
#define UNOPENEDFILES_H

#include "stage.h"

#include <QtGlobal>

#include <atomic>
#include <vector>

class QString;
struct CollectedFiles;
struct ListedFile;
struct SearchCounters;

// What openListedFiles did: files opened, identities read, and samples and
// head digests taken through those opens.
struct UnopenedFileCounts
{
    std::atomic<qint64> opened{0};
    std::atomic<qint64> identitiesRead{0};
    std::atomic<qint64> samplesTaken{0};
    std::atomic<qint64> headsTaken{0};
};

// The stage after the walk where the listing opened no file (Windows; see
// ListedFile::unopened): each such file is opened once for reading, on all
// threads. One that cannot be read is marked in *dropped (a flag per
// position) and counted unreadable, as the walk would have counted it. The
// identity is read through the same open only where it is needed: for
// files that share their size with another (only those can be second paths
// of one file), or for every file when everyIdentity (a search by name
// checks each file's identity before it stores it). In a search by content
// each file that the sample stage would sample is sampled through that open
// too, and each small file that the head stage would digest whole is
// digested (see CollectedFiles::openingSampleAt and openingHeadAt). Devices
// on which two
// files of one size report one identity while their times differ join the
// untrusted devices. Returns false when the stop flag ended it.
bool openListedFiles(CollectedFiles *files, bool everyIdentity, int threads,
                     const std::atomic<bool> &stop, SearchCounters *counters,
                     std::vector<bool> *dropped, UnopenedFileCounts *counts = nullptr);

// openListedFiles as the stage after the walk: the files that cannot be
// read are taken out of the collected files, which keep their order.
class UnopenedFilesStage : public Stage
{
public:
    explicit UnopenedFilesStage(bool everyIdentity)
        : everyIdentity(everyIdentity)
    {
    }

    SearchStage mark() const override { return SearchStage::Walking; }
    FileGroups run(const StageContext &context, FileGroups groups, FileGroups *found) override;

private:
    const bool everyIdentity;
};

// One such file, at path, opened for reading: false when it cannot be. With
// withIdentity its identity is then in *file, which is opened. folderDevice:
// the device of the folder that lists it (see openForReading).
bool openListedFile(const QString &path, quint64 folderDevice, bool withIdentity, ListedFile *file);

#endif
