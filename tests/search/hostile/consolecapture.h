#ifndef CONSOLECAPTURE_H
#define CONSOLECAPTURE_H

#include <QByteArray>
#include <QStringList>

// Catches everything the process writes to its console while it is alive:
// the toolkit's messages (through the message handler) and raw writes to
// standard output and error (through the descriptors). Not reentrant.
class ConsoleCapture
{
public:
    ConsoleCapture();
    ~ConsoleCapture();
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    // Ends the capture and returns what was written, messages first; empty
    // when the program kept quiet.
    QByteArray finish();

private:
    int savedOut = -1;
    int savedErr = -1;
    int sink = -1;
    QByteArray sinkName; // where the sink could not be removed while open
    bool finished = false;
};

#endif
