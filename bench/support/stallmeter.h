#ifndef STALLMETER_H
#define STALLMETER_H

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <vector>

// Measures how long the event loop of this thread goes without serving a
// timer: a precise timer ticks every interval, and each gap between two
// ticks beyond the interval is a stall. A probe describes the program's
// state at every tick, so the longest stall can be told where it fell.
class StallMeter : public QObject
{
public:
    using Probe = std::function<QString()>;

    struct Stall
    {
        double ms;
        double atMs; // end of the stall, since start()
        QString from;
        QString to;
    };

    explicit StallMeter(int intervalMs = 10, QObject *parent = nullptr);

    void setProbe(const Probe &probe) { probeFn = probe; }
    void start();
    void stop();

    // Stalls in milliseconds, one per tick (0 for a tick on time).
    const std::vector<double> &stalls() const { return gaps; }
    double longestMs() const { return longest; }
    // The probe's texts at the ticks before and after the longest stall.
    QString longestFrom() const { return longestBefore; }
    QString longestTo() const { return longestAfter; }
    // Every stall longer than the report threshold, in order.
    const std::vector<Stall> &longStalls() const { return reported; }
    void setReportThreshold(double ms) { thresholdMs = ms; }

private:
    void tick();

    QTimer timer;
    QElapsedTimer clock;
    int intervalMs;
    qint64 lastTickNs = 0;
    std::vector<double> gaps;
    double longest = 0;
    QString lastProbe;
    QString longestBefore;
    QString longestAfter;
    double thresholdMs = 50;
    std::vector<Stall> reported;
    Probe probeFn;
};

// The p-th percentile (0..100) of values, nearest rank; 0 for none.
double percentile(std::vector<double> values, double p);

#endif
