/*
 * Runs this test program again as child processes and tells each one its database, number and
 * document count through environment variables, which the functions further down read back inside
 * the child. The parent starts all the workers it wants to overlap before it calls
 * finishWorkers(). The database name also marks a process as a worker, so it must not be empty.
 */
#include "support/WorkerProcess.h"

#include "support/DbTest.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

namespace testsupport {

namespace {
const char* const kDb = "VARNOK_WORKER_DB";
const char* const kNo = "VARNOK_WORKER_NO";
const char* const kDocuments = "VARNOK_WORKER_DOCUMENTS";
const char* const kSqlite = "VARNOK_WORKER_SQLITE";   // the SQLite data folder
} // namespace

QProcess* startWorker(const QString& filter, const QString& dbName, const QString& sqliteFolder, int workerNo,
                      int documents, const QMap<QString, QString>& extraEnv)
{
    auto* p = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kDb, dbName);
    env.insert(kNo, QString::number(workerNo));
    env.insert(kDocuments, QString::number(documents));
    // Left unset for PostgreSQL: openWorkerDatabase() takes an empty folder as the sign to use the
    // server.
    if (!sqliteFolder.isEmpty()) env.insert(kSqlite, sqliteFolder);
    // Inserted last, so an extra value replaces one of the same name set above.
    for (auto it = extraEnv.begin(); it != extraEnv.end(); ++it) env.insert(it.key(), it.value());
    p->setProcessEnvironment(env);
    // Error output joins the normal output, so readAll() in finishWorkers() shows both.
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter});
    EXPECT_TRUE(p->waitForStarted(10000)) << filter.toStdString();
    return p;
}

void finishWorkers(const QList<QProcess*>& workers, int timeoutMs)
{
    for (QProcess* p : workers) {
        // The time limit applies to each worker in turn: three workers with 600000 ms may take up
        // to 30 minutes together.
        EXPECT_TRUE(p->waitForFinished(timeoutMs));
        EXPECT_EQ(p->exitCode(), 0) << p->readAll().toStdString();
        // Deleting a QProcess kills a process that still runs, so a worker past its time does not
        // linger.
        delete p;
    }
}

bool isWorkerProcess() { return !qEnvironmentVariableIsEmpty(kDb); }

db::Database openWorkerDatabase()
{
    const QString sqliteFolder = qEnvironmentVariable(kSqlite);
    const auto pg = pgServer();
    if (sqliteFolder.isEmpty() && !pg) throw db::DbError(QStringLiteral("The worker has no database server."));
    const db::ServerConfig server = sqliteFolder.isEmpty() ? *pg : db::ServerConfig::sqlite(sqliteFolder);
    return db::Database::open(server, qEnvironmentVariable(kDb));
}

db::Database openWorkerCompany(int stateCode, const QDate& workingDate)
{
    db::Database db = openWorkerDatabase();
    gLogin().gAdoConnection = db;
    gLogin().gAccessLevel.clear();
    // A state code of 0 or less, like an invalid date below, leaves the present setting as it is.
    if (stateCode > 0) gSettings().gStateCode = stateCode;
    if (workingDate.isValid()) gLogin().gAppDate = workingDate;
    return db;
}

// Gives 0 when the variable is unset or not a number, as does workerDocuments().
int workerNo() { return qEnvironmentVariableIntValue(kNo); }
int workerDocuments() { return qEnvironmentVariableIntValue(kDocuments); }

} // namespace testsupport
