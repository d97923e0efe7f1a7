#pragma once
// The CUPS scheduler of the printer tests: the one named by VARNOK_TEST_CUPS
// ("server=… queue=… file=…"), or one started with scripts/cups-scheduler.sh
// for the test program. Its raw queue appends every job to `file`.

#include <QByteArray>
#include <QString>

namespace testsupport {

struct CupsScheduler {
    QString server, queue, file, startedDir, skipReason, error;

    // Starts it once per test program. Empty when the scheduler is ready; else
    // why it is not (also kept in `error`; skipReason is set as well when this
    // computer has no cupsd).
    QString start();
    void stop();
    bool parse(const QString& description);
};

CupsScheduler& cupsScheduler();

QByteArray fileBytes(const QString& path);

// The bytes that arrived in the queue's file after `before` bytes, once they
// hold `expected` (or, with none given, once the file stopped growing); at
// most ten seconds. Other test programs may print to the same queue at the
// same time, so a job is looked for, not expected alone.
QByteArray arrivedInQueue(qsizetype before, const QByteArray& expected = {});

} // namespace testsupport
