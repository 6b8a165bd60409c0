/*
 * Diverts Qt's messages into a shared byte array and the process's standard output and error into
 * a temporary file, then restores both and returns the text. The constructor starts the diversion;
 * finish() ends it, called by the test or else by the destructor. The message store and the
 * previous handler are globals, so two captures must not overlap.
 */
#include "consolecapture.h"

#include <QDir>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <unistd.h>

namespace {

std::mutex messagesMutex;
QByteArray capturedMessages;
QtMessageHandler previousHandler = nullptr;

void keepMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    // Qt calls the handler on whichever thread logs, so appends need the lock.
    std::lock_guard<std::mutex> lock(messagesMutex);
    capturedMessages += text.toUtf8() + '\n';
}

} // namespace

ConsoleCapture::ConsoleCapture()
{
    capturedMessages.clear();
    previousHandler = qInstallMessageHandler(keepMessage);
    // Text buffered earlier must reach the real console, not the sink.
    std::fflush(stdout);
    std::fflush(stderr);
    QByteArray name = QDir::tempPath().toUtf8() + "/consolecaptureXXXXXX";
    sink = ::mkstemp(name.data());
    // Without a sink, finish() returns the messages alone.
    if (sink < 0)
        return;
    // Windows removes no open file: the name goes once the sink is closed.
    if (::unlink(name.constData()) != 0)
        sinkName = name;
    savedOut = ::dup(STDOUT_FILENO);
    savedErr = ::dup(STDERR_FILENO);
    ::dup2(sink, STDOUT_FILENO);
    ::dup2(sink, STDERR_FILENO);
}

ConsoleCapture::~ConsoleCapture()
{
    finish();
}

QByteArray ConsoleCapture::finish()
{
    // Makes the destructor harmless after an explicit call.
    if (finished)
        return QByteArray();
    finished = true;
    qInstallMessageHandler(previousHandler);
    QByteArray written;
    if (sink >= 0) {
        // Buffered text must go out while the descriptors still lead to the sink.
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut, STDOUT_FILENO);
        ::dup2(savedErr, STDERR_FILENO);
        ::close(savedOut);
        ::close(savedErr);
        char buffer[4096];
        ::lseek(sink, 0, SEEK_SET);
        for (;;) {
            const auto got = ::read(sink, buffer, sizeof buffer);
            if (got <= 0)
                break;
            written.append(buffer, got);
        }
        ::close(sink);
        if (!sinkName.isEmpty())
            ::unlink(sinkName.constData());
    }
    std::lock_guard<std::mutex> lock(messagesMutex);
    return capturedMessages + written;
}
