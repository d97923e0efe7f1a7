#pragma once
// Time slots shared by racing worker processes: the test gives every worker the
// same start time and slot length, and each worker acts on document i inside
// slot i, so that two stations reach the same document at nearly the same moment.
//
//   test:   testsupport::startWorker(..., testsupport::raceEnv(isPg() ? 120 : 400));
//   worker: testsupport::waitForSlot(i);

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QThread>

namespace testsupport {

// The environment for the workers: slots start a few seconds from now.
inline QMap<QString, QString> raceEnv(int slotMs, int startInMs = 4000)
{
    return {{QStringLiteral("VARNOK_RACE_START"), QString::number(QDateTime::currentMSecsSinceEpoch() + startInMs)},
            {QStringLiteral("VARNOK_RACE_SLOT"), QString::number(slotMs)}};
}

// Sleeps until slot i begins (returns at once when it has begun).
inline void waitForSlot(int i)
{
    const qint64 start = qEnvironmentVariable("VARNOK_RACE_START").toLongLong();
    const qint64 at = start + qint64(i) * qEnvironmentVariableIntValue("VARNOK_RACE_SLOT");
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (at > now) QThread::msleep(quint64(at - now));
}

} // namespace testsupport
