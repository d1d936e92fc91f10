#pragma once

#include <QByteArray>
#include <QString>
#include <QtTest>

#include <unistd.h>

// Root writes into any folder, so what a folder's permissions refuse can
// only be seen by another user. This runs one test function of the running
// test program again, in a child process under the user "nobody".
struct UnprivilegedRun {
    bool started = false; // false: no such user, or the child could not become it
    int exitCode = -1;    // the child test's result: 0 when it passed
    QByteArray output;
};

UnprivilegedRun runTestFunctionAsNobody(const QString& testFunction);

// First thing in a test function that needs folder permissions to bind:
// run by root, the function is run again as "nobody" and ends with that
// run's result (skipped when there is no such user to become).
#define RUN_AS_NOBODY_WHEN_ROOT()                                                                   \
    do {                                                                                           \
        if (::geteuid() == 0) {                                                                    \
            const UnprivilegedRun run_ = runTestFunctionAsNobody(QTest::currentTestFunction());     \
            if (!run_.started)                                                                     \
                QSKIP("folder permissions do not bind root, and no unprivileged user is at hand"); \
            QVERIFY2(run_.exitCode == 0, run_.output.constData());                                 \
            return;                                                                                \
        }                                                                                          \
    } while (false)
