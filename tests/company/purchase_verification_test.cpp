// The console's check of the purchase accounts: every purchase bill's postings
// written again by the purchase save's own posting code.

#include "CompanyFixture.h"
#include "company/AdminCommands.h"
#include "company/PurchaseVerification.h"

#include "purchase/PurchasePosting.h"

namespace {

// Checks rebuildPurchasePostings() against what a fresh save would write. SetUp adds three bills,
// posts them with the purchase save's own code and keeps three snapshots: rows with ids, rows
// without, and balances per ledger. Each test then leaves or damages the postings, runs the
// rebuild directly or through the admin console, and compares. Snapshots with ids show that rows
// were left untouched; those without ids compare rows that have been posted again.
class PurchaseVerificationTest : public CompanyTest {
protected:
    void SetUp() override {
        // A skip in the base class returns only from its own SetUp, so it has to be checked before
        // the database is used.
        CompanyTest::SetUp();
        if (IsSkipped()) return;
        // A credit bill with GST, a cash bill without tax, a credit bill with KGST.
        addBill(1, "Credit", 101, 1180, 180, "GST");
        addBill(2, "Cash", 101, 500, 0, "GST");
        addBill(3, "Credit", 101, 1050, 50, "KGST (Intra)");
        db::Transaction t(db);
        for (qint64 inv : {1, 2, 3}) purchase::postPurchaseVouchers(db, inv);
        t.commit();
        fresh = postings(true);
        freshContent = postings(false);
        freshBalances = trialBalance();
    }
    void addBill(qint64 inv, const QString& mop, qint64 ledger, double amount, double tax, const QString& taxType) {
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, AutoNumber, InvDate, StockDate, VchType, MOP, LedgerId, "
                "BillAmount, Tax, TaxType, VchNarration, PARTYGSTIN) VALUES (?, ?, ?, ?, ?, 'Purchase', ?, ?, ?, ?, ?, ?, "
                "'32ABCDE1234F1Z5')",
                {inv, QString("PB%1").arg(inv), inv, QDate(2024, 6, int(inv)), QDate(2024, 6, int(inv) + 1), mop,
                 ledger, amount, tax, taxType, QString("Bill's narration %1").arg(inv)});
    }
    // Every posting row; with ids, or without them (as a re-posting numbers them afresh).
    QStringList postings(bool withIds) {
        QStringList out;
        for (const db::Row& r : db.rows(QString("SELECT %1 TrType, RefNo, TrDate, DrLID, CrLID, Particulars, Narration, "
                                                "AmountD, AmountC, UserNarration, VchNo FROM tblVoucher")
                                            .arg(withIds ? "MainID, TrID," : ""))) {
            QStringList f;
            for (int i = 0; i < r.count(); ++i) f << db::toText(r[i]);
            out << f.join("|");
        }
        // The query sets no order, so the rows are sorted as text to make two lists comparable.
        out.sort();
        return out;
    }
    // Nets debit against credit per DrLID, rounded to two decimals so that summing in another
    // order can't show up as a difference.
    QStringList trialBalance() {
        QStringList out;
        for (const db::Row& r : db.rows("SELECT DrLID, SUM(AmountD) - SUM(AmountC) FROM tblVoucher GROUP BY DrLID "
                                        "ORDER BY DrLID"))
            out << QString("%1: %2").arg(db::toInt(r[0])).arg(db::toDouble(r[1]), 0, 'f', 2);
        return out;
    }
    QStringList fresh, freshContent, freshBalances;
};

TEST_P(PurchaseVerificationTest, CorrectBooksStayExactlyAsTheyAre) {
    ASSERT_EQ(fresh.size(), 10);   // bill 2 has no tax posting: five postings of two rows
    // Zero means no bill was rewritten; equal rows with ids prove none was deleted and posted
    // again.
    EXPECT_EQ(company::rebuildPurchasePostings(db), 0);
    EXPECT_EQ(postings(true), fresh);
    EXPECT_EQ(trialBalance(), freshBalances);
}

TEST_P(PurchaseVerificationTest, RestoresThePostingsAFreshSaveWrites) {
    db.exec("DELETE FROM tblVoucher WHERE RefNo = 1");
    // Doubles only the debit rows, so bill 3 no longer balances, while bill 1 has lost its rows
    // altogether.
    db.exec("UPDATE tblVoucher SET AmountD = AmountD * 2 WHERE RefNo = 3 AND AmountD > 0");
    // A purchase posting left behind by a bill that is gone.
    db::Transaction t(db);
    mdlAccounts::PostVoucher(db, "Purchase", QDate(2024, 6, 9), 2, 101, "", 75, 9, 0, "PB9", "", 0);
    t.commit();

    EXPECT_EQ(company::rebuildPurchasePostings(db), 3);   // bills 1 and 3, and the orphan
    EXPECT_EQ(postings(false), freshContent);
    EXPECT_EQ(trialBalance(), freshBalances);
    // Bill 2 was right: its rows kept their ids.
    const QStringList bill2 = fresh.filter("|Purchase|2|");
    // A cash bill without tax has one posting of two rows. The size is asserted because an empty
    // filter would let the loop pass unchecked.
    ASSERT_EQ(bill2.size(), 2);
    for (const QString& row : bill2) EXPECT_TRUE(postings(true).contains(row)) << row.toStdString();
    EXPECT_EQ(company::rebuildPurchasePostings(db), 0);
}

TEST_P(PurchaseVerificationTest, AFailingBillLeavesTheBooksAsTheyWere) {
    db.exec("DELETE FROM tblVoucher WHERE RefNo = 1");
    // Bill 3 makes the run throw while bill 1 still needs its rows back, so the comparison below
    // would reveal a bill 1 posted on its own.
    db.exec("UPDATE tblPurchase SET InvDate = NULL, StockDate = NULL WHERE InvId = 3");
    const QStringList before = postings(true);
    EXPECT_ANY_THROW(company::rebuildPurchasePostings(db));
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(postings(true), before);
}

TEST_P(PurchaseVerificationTest, ConsoleOffersTheCheckLast) {
    db.exec("DELETE FROM tblVoucher");
    prompts->expectInput("ENTER ADMIN PASSWORD", "WEP");
    prompts->expectInput(company::consolePasswordText(), kPassword);
    prompts->expect("already exists");
    // The earlier offers are declined, so the rows that come back can only be from the purchase
    // check.
    prompts->expect("Do you want to verify Sales Free Qty with Stock", ui::No);
    prompts->expect("Do you want to verify  Free Qty with Stock", ui::No);
    prompts->expect("Do you want to verify  Manufacturer Wise Stock", ui::No);
    prompts->expect("Do you want to check purchase Accounts", ui::Yes);
    prompts->expect("Completed");
    company::runAdminConsole([] { return db::Database(); });
    prompts->verifyAllShown();
    EXPECT_EQ(postings(false), freshContent);
}

VARNOK_DB_TEST(PurchaseVerificationTest);

} // namespace
