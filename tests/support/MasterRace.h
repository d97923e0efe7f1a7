#pragma once
// Two stations racing a master's delete against a document naming it: the
// worker tests run trial i in slot i (RaceSlots.h); afterwards each trial
// either saved the document and kept the record, or deleted the record and
// saved nothing, and no document row anywhere names a record that is gone.

#include "core/db/Database.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"

#include <gtest/gtest.h>
#include <functional>
#include <iostream>

namespace testsupport {

struct MasterRace {
    QString deleteWorker, saveWorker;   // the workers' test filters
    QString modeVariable, mode;         // how the workers learn what to race
    int trials = 30;
    QString masterSql;                  // COUNT(*) of trial i's record, bound to masterId(i)
    QString documentSql;                // COUNT(*) of trial i's document, bound to documentKey(i)
    std::function<QVariant(int)> masterId, documentKey;
};

inline qint64 countOf(const db::Database& db, const QString& sql, const db::Params& p = {})
{
    return db::toInt(db.scalar(sql, p));
}

// Documents, stock and postings that name a ledger or an item no longer stored.
inline void expectNothingNamesAMissingRecord(const db::Database& db)
{
    for (const char* sql :
         {"SELECT COUNT(*) FROM tblSales s WHERE NOT EXISTS (SELECT 1 FROM tblLedger l WHERE l.LID = s.LedgerId)",
          "SELECT COUNT(*) FROM tblSalesItem s WHERE NOT EXISTS (SELECT 1 FROM tblItemMaster i WHERE i.ItemID = s.ItemId)",
          "SELECT COUNT(*) FROM tblPurchase p WHERE NOT EXISTS (SELECT 1 FROM tblLedger l WHERE l.LID = p.LedgerId)",
          "SELECT COUNT(*) FROM tblPurchaseItem p WHERE NOT EXISTS (SELECT 1 FROM tblItemMaster i "
          "WHERE i.ItemID = p.ItemId)",
          "SELECT COUNT(*) FROM tblOrder p WHERE NOT EXISTS (SELECT 1 FROM tblLedger l WHERE l.LID = p.LedgerId)",
          "SELECT COUNT(*) FROM tblOrderItem p WHERE NOT EXISTS (SELECT 1 FROM tblItemMaster i WHERE i.ItemID = p.ItemId)",
          "SELECT COUNT(*) FROM tblStockHistory h WHERE NOT EXISTS (SELECT 1 FROM tblItemMaster i WHERE i.ItemID = h.ItemID)",
          "SELECT COUNT(*) FROM tblStock s WHERE NOT EXISTS (SELECT 1 FROM tblItemMaster i WHERE i.ItemID = s.ItemID)",
          "SELECT COUNT(*) FROM tblVoucher v WHERE NOT EXISTS (SELECT 1 FROM tblLedger l WHERE l.LID = v.DrLID) "
          "OR NOT EXISTS (SELECT 1 FROM tblLedger l WHERE l.LID = v.CrLID)"})
        EXPECT_EQ(countOf(db, QString::fromLatin1(sql)), 0) << sql;
}

// Runs both workers and checks every trial; returns how many documents were
// saved first.
inline int runMasterRace(const db::Database& db, const QString& dbName, const QString& sqliteFolder, bool pg,
                         const MasterRace& r)
{
    auto env = raceEnv(pg ? 120 : 300);
    env.insert(r.modeVariable, r.mode);
    finishWorkers({startWorker(r.deleteWorker, dbName, sqliteFolder, 1, r.trials, env),
                   startWorker(r.saveWorker, dbName, sqliteFolder, 2, r.trials, env)},
                  600000);
    int saved = 0;
    for (int i = 1; i <= r.trials; ++i) {
        SCOPED_TRACE(i);
        const bool master = countOf(db, r.masterSql, {r.masterId(i)}) > 0;
        const bool document = countOf(db, r.documentSql, {r.documentKey(i)}) > 0;
        EXPECT_EQ(master, document);
        saved += document ? 1 : 0;
    }
    std::cout << r.mode.toStdString() << ": document saved first " << saved << ", delete first " << r.trials - saved
              << " of " << r.trials << "\n";
    expectNothingNamesAMissingRecord(db);
    return saved;
}

} // namespace testsupport
