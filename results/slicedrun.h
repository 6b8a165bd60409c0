#ifndef SLICEDRUN_H
#define SLICEDRUN_H

#include <QElapsedTimer>
#include <QObject>

#include <functional>

class QTimer;

// Runs a job of many steps on the GUI thread a slice at a time, each slice on
// a later turn of the event loop, so that the window keeps answering while a
// thousand files are handled.
class SlicedRun : public QObject
{
    Q_OBJECT

public:
    using Step = std::function<void(int index)>;
    using Finished = std::function<void(int done, bool stopped)>;

    explicit SlicedRun(QObject *parent = nullptr);

    // step(0) to step(count - 1), in order, the first slice on the next turn;
    // then finished with the number of steps run. A run still going is
    // stopped first, without its finished.
    void start(int count, const Step &step, const Finished &finished);
    // Ends the run after the step in progress; finished follows on the next
    // turn of the event loop.
    void stop();
    // Called by a step that is not done (a long read under way): the slice
    // ends, and the next one runs the same step again.
    void repeatStep() { repeat = true; }
    bool isRunning() const { return running; }

    // How long one slice may run; at least one step goes per slice.
    static int sliceBudgetMsecs();
    static void setSliceBudgetMsecs(int msecs);

signals:
    // After each slice.
    void progressed(int done, int count);

private:
    void runSlice();
    void finish(bool stopped);

    QTimer *nextSlice = nullptr;
    Step step;
    Finished finished;
    int count = 0;
    int done = 0;
    bool running = false;
    bool stopRequested = false;
    bool repeat = false;
};

#endif
