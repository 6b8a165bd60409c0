#ifndef BINJOB_H
#define BINJOB_H

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

// One job of moves to the bin or back, run on a thread of its own: a slow
// disk may take seconds over each file, and the window must keep answering
// meanwhile. The job tells the window what it did by posting to it; it looks
// at its stop flag between files, so that a stop ends it after the file in
// progress.
class BinJob
{
public:
    // What the running work sees.
    class Link
    {
    public:
        bool stopRequested() const;
        // Runs what on the receiver's thread, in the order posted; dropped
        // once the job has been let go of.
        void post(std::function<void()> what) const;

    private:
        friend class BinJob;
        struct Shared;
        explicit Link(std::shared_ptr<Shared> shared)
            : shared(std::move(shared))
        {
        }
        std::shared_ptr<Shared> shared;
    };
    using Work = std::function<void(const Link &link)>;

    // Starts work on its thread; receiver gets its posts.
    BinJob(QObject *receiver, Work work);
    // Lets the job go: it is asked to stop, posts nothing more, and is
    // waited for while it ends the file in progress, up to a bound.
    ~BinJob();
    BinJob(const BinJob &) = delete;
    BinJob &operator=(const BinJob &) = delete;

    void stop();
    bool stopRequested() const;
    // Whether the work has returned, waiting for it until the deadline.
    bool waitForEnd(QDeadlineTimer deadline);

private:
    std::shared_ptr<Link::Shared> shared;
};

// Whether every job let go of has ended, waiting for them until the
// deadline: the program's end must not cut a move short in the middle.
bool endLeftBinJobs(QDeadlineTimer deadline);

#endif
