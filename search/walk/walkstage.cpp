#include "walkstage.h"

#include "descriptors.h"
#include "treewalk.h"

FileGroups WalkStage::run(const StageContext &context, FileGroups, FileGroups *)
{
    // Each listing thread holds two folders open at a time: the one it
    // lists and the one it listed before.
    walkFolders(folders, filter, threadsForDescriptors(context.threads, 2), *context.stop,
                context.counters, context.files);
    return FileGroups();
}
