#include "consolecapture.h"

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
    std::lock_guard<std::mutex> lock(messagesMutex);
    capturedMessages += text.toUtf8() + '\n';
}

} // namespace

ConsoleCapture::ConsoleCapture()
{
    capturedMessages.clear();
    previousHandler = qInstallMessageHandler(keepMessage);
    std::fflush(stdout);
    std::fflush(stderr);
    char name[] = "/tmp/consolecaptureXXXXXX";
    sink = ::mkstemp(name);
    if (sink < 0)
        return;
    ::unlink(name);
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
    if (finished)
        return QByteArray();
    finished = true;
    qInstallMessageHandler(previousHandler);
    QByteArray written;
    if (sink >= 0) {
        std::fflush(stdout);
        std::fflush(stderr);
        ::dup2(savedOut, STDOUT_FILENO);
        ::dup2(savedErr, STDERR_FILENO);
        ::close(savedOut);
        ::close(savedErr);
        char buffer[4096];
        off_t offset = 0;
        for (;;) {
            const ssize_t got = ::pread(sink, buffer, sizeof buffer, offset);
            if (got <= 0)
                break;
            written.append(buffer, got);
            offset += got;
        }
        ::close(sink);
    }
    std::lock_guard<std::mutex> lock(messagesMutex);
    return capturedMessages + written;
}
