#ifndef VERIFYORLOG_H
#define VERIFYORLOG_H

#include <QDebug>
#include <QTest>

// QTest cuts long messages, so the details of a failure go to the log whole.
// A macro because QFAIL must return from the test function itself.
#define VERIFY_OR_LOG(cond, details) \
    do { \
        if (!(cond)) { \
            qWarning().noquote() << (details); \
            QFAIL(#cond); \
        } \
    } while (false)

#endif
