// The ledgers' day totals kept beside the postings: after every kind of write
// (document posting and its removal, single postings, direct repairs, the
// conversion of older data, clearing all data) they equal a fresh aggregate of
// tblVoucher, an older database gets them filled at its next connection, and
// the trial balance read from them equals the one read from the postings.

#include "support/DbDatesTest.h"
#include "company/DataRepairs.h"
#include "core/db/Dialect.h"
#include "core/posting/DocumentPosting.h"
#include "core/posting/mdlAccounts.h"
#include "core/schema/Schema.h"
#include "support/DbTest.h"

#include <QMap>

namespace {

class LedgerDayTotalTest : public DbTest {
protected:
    // (ledger|date|optional) -> "debit credit count", the totals as stored or
    // as a fresh aggregate of the postings would give them.
    QMap<QString, QString> totals(bool fresh) {
        const QString sql = fresh
            ? "SELECT DrLID, TrDate, Optional, SUM(COALESCE(AmountD, 0)), SUM(COALESCE(AmountC, 0)), COUNT(*) "
              "FROM tblVoucher WHERE DrLID IS NOT NULL AND TrDate IS NOT NULL AND Optional IS NOT NULL "
              "GROUP BY DrLID, TrDate, Optional"
            : "SELECT LID, TrDate, Optional, AmountD, AmountC, Postings FROM tblLedgerDayTotal";
        QMap<QString, QString> out;
        for (const db::Row& r : db.rows(sql))
            out.insert(QString("%1|%2|%3").arg(db::toInt(r[0])).arg(db::toDate(r[1]).toString(Qt::ISODate))
                           .arg(db::toInt(r[2])),
                       QString("%1 %2 %3").arg(db::toDouble(r[3]), 0, 'f', 4).arg(db::toDouble(r[4]), 0, 'f', 4)
                           .arg(db::toInt(r[5])));
        return out;
    }
    void expectInStep(const char* after) {
        const auto fresh = totals(true);
        EXPECT_EQ(totals(false), fresh) << after;
    }
    void postDocument(const QString& kind, qint64 ref, const QDate& date, qint64 party, double amount,
                      bool again = false) {
        db::Transaction t(db);
        posting::DocumentPosting post(db);
        if (again) post.removeVouchers(kind, ref);
        post.addVoucher(kind, date, party, 1, QString::number(ref), amount, ref, 1, "B1", {}, 0);
        post.addVoucher(kind, date, party, 35, QString::number(ref), amount * 0.12, ref, 1, "B1", {}, 0);
        ASSERT_TRUE(post.write());
        t.commit();
    }
    // The trial balance's group lines from the postings, or from the day totals.
    QStringList trialBalance(bool fromTotals) {
        const QString d = db.dialect().dateParam();
        const QString sql = fromTotals
            ? "SELECT COALESCE(l.AccountGroupID, 0) AS Lid, SUM(v.D) - SUM(v.C) AS Balance, "
              "UPPER(COALESCE(l.GroupName, 'NONE')) AS Particulars FROM (SELECT LID, SUM(AmountD) AS D, "
              "SUM(AmountC) AS C FROM tblLedgerDayTotal WHERE Optional = 0 AND TrDate BETWEEN " + d + " AND " + d +
              " GROUP BY LID) v JOIN tblLedger l ON v.LID = l.LID "
              "GROUP BY UPPER(COALESCE(l.GroupName, 'NONE')), l.AccountGroupID ORDER BY 3"
            : "SELECT COALESCE(l.AccountGroupID, 0) AS Lid, SUM(v.AmountD) - SUM(v.AmountC) AS Balance, "
              "UPPER(COALESCE(l.GroupName, 'NONE')) AS Particulars "
              "FROM tblVoucher v JOIN tblLedger l ON v.DrLID = l.LID "
              "WHERE v.Optional = 0 AND v.TrDate BETWEEN " + d + " AND " + d + " "
              "GROUP BY UPPER(COALESCE(l.GroupName, 'NONE')), l.AccountGroupID ORDER BY 3";
        QStringList out;
        for (const db::Row& r : db.rows(sql, {QDate(2024, 4, 1), QDate(2025, 3, 31)}))
            out << QString("%1 %2 %3").arg(db::toInt(r[0])).arg(db::toDouble(r[1]), 0, 'f', 2).arg(db::toText(r[2]));
        return out;
    }
};

TEST_P(LedgerDayTotalTest, TotalsFollowEveryWriteOfThePostings) {
    const QDate d1(2024, 5, 6), d2(2024, 5, 7);
    postDocument("Sales", 1, d1, 102, 100.10);
    postDocument("Sales", 2, d1, 102, 200.20);
    postDocument("Sales", 3, d2, 103, 50);
    expectInStep("document postings");

    postDocument("Sales", 2, d2, 103, 75.5, true);   // saved again: removed and posted anew
    expectInStep("a document saved again");

    {
        db::Transaction t(db);
        mdlAccounts::PostVoucher(db, "Receipt", d2, 3, 102, "1", 80, 1, 1, "R1", {}, 0);
        mdlAccounts::PostVoucher(db, "Journal", d2, 23, 3, "1", 12.5, 1, 1, "J1", {}, 1);   // optional
        ASSERT_TRUE(mdlAccounts::DeleteVoucherPostings(db, "Sales", 1));
        t.commit();
    }
    expectInStep("single postings and a removal");

    // Repairs and older data written straight into the table: a changed amount,
    // ledger and date, a posting without flag, a posting that gets its flag.
    db.exec("UPDATE tblVoucher SET AmountD = AmountD * 2 WHERE TrType = 'Receipt' AND AmountD > 0");
    db.exec("UPDATE tblVoucher SET DrLID = 104, TrDate = ? WHERE TrType = 'Sales' AND RefNo = 3 AND DrLID = 103",
            {d1});
    db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, Optional) "
            "VALUES (90, 1, 'Payment', ?, 4, 110, 30, 0, NULL), (90, 1, 'Payment', ?, 110, 4, 0, 30, NULL)",
            {d1, d1});
    expectInStep("direct changes");
    db.exec("UPDATE tblVoucher SET Optional = 0 WHERE Optional IS NULL");
    expectInStep("a flag filled in");
    EXPECT_FALSE(totals(false).isEmpty());

    // The conversion of older data (it fills flags and narrations of postings).
    db.exec("UPDATE tblVoucher SET Optional = NULL, SalesManID = NULL WHERE TrType = 'Payment'");
    db.exec("DELETE FROM tblAppSettings WHERE KeyName = ?", {QString::fromLatin1(schema::kDataConvertedKey)});
    ASSERT_TRUE(schema::UpkeepLongStage(db).dataConverted);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher WHERE Optional IS NULL")), 0);
    expectInStep("the conversion of older data");

    EXPECT_EQ(trialBalance(true), trialBalance(false));
    EXPECT_FALSE(trialBalance(true).isEmpty());

    company::clearAllData(db, "ADMIN");
    EXPECT_TRUE(totals(false).isEmpty());
}

TEST_P(LedgerDayTotalTest, AnOlderDatabaseGetsItsTotalsAtTheNextConnection) {
    postDocument("Sales", 1, QDate(2024, 6, 1), 102, 10);
    postDocument("Purchase", 1, QDate(2024, 6, 2), 104, 20);
    // As a database made before the totals: no triggers, no table.
    for (const db::Row& r : db.rows(isPg() ? "SELECT tgname FROM pg_trigger WHERE tgname LIKE 'trg_vchtotal%'"
                                           : "SELECT name FROM sqlite_master WHERE type = 'trigger'"))
        db.exec(isPg() ? "DROP TRIGGER " + db::toText(r[0]) + " ON tblVoucher" : "DROP TRIGGER " + db::toText(r[0]));
    db.exec("DROP TABLE tblLedgerDayTotal");
    postDocument("Sales", 2, QDate(2024, 6, 3), 103, 30);

    EXPECT_TRUE(schema::UpkeepShortStage(db).changedAnything());
    expectInStep("the upkeep");
    EXPECT_EQ(totals(false).size(), 9);   // three documents: party, sales and tax ledgers
    EXPECT_FALSE(schema::UpkeepShortStage(db).changedAnything());   // in place: nothing more to do

    postDocument("Sales", 3, QDate(2024, 6, 3), 103, 40);
    expectInStep("a posting after the upkeep");
    EXPECT_EQ(trialBalance(true), trialBalance(false));
}

VARNOK_DB_TEST_DATES(LedgerDayTotalTest);

} // namespace
