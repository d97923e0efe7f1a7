#pragma once
// Workstations as processes: a database test starts this test program again,
// with a filter that runs one worker test, to save documents into the same
// company database at the same time as another workstation.
//
//   // test side
//   QProcess* p = testsupport::startWorker("SalesWorker.SaveBills", dbName,
//                                          isPg() ? QString() : server->config().sqliteFolder(), 1, 500);
//   testsupport::finishWorkers({p}, 600000);
//
//   // worker side: a test registered only in a worker process
//   class SalesWorker : public ::testing::Test { void TestBody() override {
//       db::Database db = testsupport::openWorkerDatabase();  … testsupport::workerNo() … } };
//   [[maybe_unused]] const bool kRegistered =
//       testsupport::registerWorker<SalesWorker>("SalesWorker", "SaveBills");

#include "core/db/Database.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

class QProcess;

namespace testsupport {

// Starts a worker: `filter` names its test; the worker gets the database's
// name, the SQLite data folder (empty for PostgreSQL), its number, how many
// documents to save and any further environment. Fails the test when it does
// not start.
QProcess* startWorker(const QString& filter, const QString& dbName, const QString& sqliteFolder, int workerNo,
                      int documents, const QMap<QString, QString>& extraEnv = {});
// Waits for each worker, expects it to end with exit code 0 (its output is
// shown otherwise) and deletes it.
void finishWorkers(const QList<QProcess*>& workers, int timeoutMs);

// True in a process started by startWorker.
bool isWorkerProcess();
// The worker's company database (the PostgreSQL server of VARNOK_TEST_PG or
// the SQLite folder it was given). Throws db::DbError when neither is set.
db::Database openWorkerDatabase();
// openWorkerDatabase() made the company connection (companyDb()) of a station
// logged in with every right; the company state and the working date are set
// when given. The worker ends with gLogin().gAdoConnection = db::Database().
db::Database openWorkerCompany(int stateCode = 0, const QDate& workingDate = QDate());
int workerNo();
int workerDocuments();

template <typename T>
bool registerWorker(const char* suite, const char* name)
{
    if (!isWorkerProcess()) return false;
    ::testing::RegisterTest(suite, name, nullptr, nullptr, __FILE__, __LINE__, []() -> T* { return new T; });
    return true;
}

} // namespace testsupport
