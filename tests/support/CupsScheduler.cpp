/*
 * Finds or starts a CUPS scheduler for the tests and reads back what its queue printed. start()
 * takes a description from the environment or from the script's output, and parse() splits either
 * into server, queue and file. The one instance behind cupsScheduler() holds this state, and while
 * its server is set, start() returns at once. arrivedInQueue() polls the file named there, so a
 * successful start() comes first.
 */
#include "support/CupsScheduler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace testsupport {

static QString findScript()
{
    const QString inSource = QDir(QStringLiteral(VARNOK_SOURCE_DIR)).filePath("scripts/cups-scheduler.sh");
    if (QFileInfo::exists(inSource)) return inSource;
    // A copied test program: look beside it and above.
    QDir dir(QCoreApplication::applicationDirPath());
    // Checks the program's own folder and up to five parents, ending sooner at the root.
    for (int i = 0; i < 6; ++i) {
        if (QFileInfo::exists(dir.filePath("scripts/cups-scheduler.sh")))
            return dir.filePath("scripts/cups-scheduler.sh");
        if (!dir.cdUp()) break;
    }
    return {};
}

bool CupsScheduler::parse(const QString& description)
{
    for (const QString& part : description.split(' ', Qt::SkipEmptyParts)) {
        // Values end at a space, so a path with spaces cannot be given; unknown words are ignored.
        if (part.startsWith("server=")) server = part.mid(7);
        else if (part.startsWith("queue=")) queue = part.mid(6);
        else if (part.startsWith("file=")) file = part.mid(5);
    }
    return !server.isEmpty() && !queue.isEmpty() && !file.isEmpty();
}

static QString startScheduler(CupsScheduler& s);

QString CupsScheduler::start()
{
    error = startScheduler(*this);
    return error;
}

static QString startScheduler(CupsScheduler& s)
{
    QString& server = s.server;
    QString& skipReason = s.skipReason;
    QString& startedDir = s.startedDir;
    if (!server.isEmpty()) return {};   // already running for this program
    const QByteArray given = qgetenv("VARNOK_TEST_CUPS");
    if (!given.isEmpty())
        return s.parse(QString::fromUtf8(given)) ? QString() : "VARNOK_TEST_CUPS unreadable: " + given;
    // The sbin folders are often not on a user's PATH, so they are searched by name first.
    if (QStandardPaths::findExecutable("cupsd", {"/usr/sbin", "/usr/local/sbin", "/sbin"}).isEmpty()
        && QStandardPaths::findExecutable("cupsd").isEmpty()) {
        skipReason = "no cupsd on this computer: the CUPS job test is skipped";
        return skipReason;
    }
    const QString script = findScript();
    if (script.isEmpty()) return "scripts/cups-scheduler.sh not found";
    QTemporaryDir dir(QDir::temp().filePath("varnok-cups-XXXXXX"));
    // The scheduler goes on using the folder after this object is gone; stop() removes it.
    dir.setAutoRemove(false);
    startedDir = dir.path();
    QProcess p;
    p.start("bash", {script, "start", startedDir});
    if (!p.waitForFinished(60000)) return "the CUPS scheduler did not start in time";
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        // Never an empty answer, which would read as a scheduler ready.
        const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return "the CUPS scheduler did not start (exit code " + QString::number(p.exitCode()) + ")" +
               (said.isEmpty() ? QString() : ": " + said);
    }
    if (!s.parse(QString::fromUtf8(p.readAllStandardOutput()).trimmed())) return "no scheduler description";
    return {};
}

void CupsScheduler::stop()
{
    // Empty for a scheduler named by the environment, which is left running.
    if (startedDir.isEmpty()) return;
    QProcess::execute("bash", {findScript(), "stop", startedDir});
    QDir(startedDir).removeRecursively();
    startedDir.clear();
    server.clear();
}

CupsScheduler& cupsScheduler()
{
    static CupsScheduler s;
    return s;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray arrivedInQueue(qsizetype before, const QByteArray& expected)
{
    QElapsedTimer t;
    t.start();
    QByteArray got;
    qsizetype last = -1;
    while (t.elapsed() < 10000) {
        // With before = 100 and a file of 350 bytes, this holds the last 250.
        got = fileBytes(cupsScheduler().file).mid(before);
        if (!expected.isEmpty() && got.contains(expected)) break;
        // Two successive reads of equal, non-zero size count as finished; last starts at -1, so
        // the first read never does.
        if (expected.isEmpty() && !got.isEmpty() && got.size() == last) break;
        last = got.size();
        QThread::msleep(expected.isEmpty() ? 300 : 50);
    }
    return got;
}

} // namespace testsupport
