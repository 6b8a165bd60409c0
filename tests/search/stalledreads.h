#ifndef STALLEDREADS_H
#define STALLEDREADS_H

// While one lives, every read of file content by the search waits until it
// is released or goes: a disk or share whose reads do not return (a dead
// network share, a hung FUSE mount), which no temporary folder can play.
// One at a time.
class StalledReads
{
public:
    StalledReads();
    ~StalledReads();
    StalledReads(const StalledReads &) = delete;
    StalledReads &operator=(const StalledReads &) = delete;

    // A read is waiting now.
    bool stalled() const;
    // Lets the waiting reads and all later ones go on.
    void release();
};

#endif
