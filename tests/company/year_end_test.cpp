// The end of a period: the roll-over into a new company, the split at a date
// and the carry-forward of an older company's balances.
#include "YearEndFixture.h"

#include "company/YearEnd.h"
#include "company/frmEndofPeriod.h"
#include "core/AppPaths.h"
#include "core/schema/Schema.h"
#include "core/shell/mdlConnection.h"
#include "core/provision/Provision.h"
#include "core/posting/DocumentLock.h"
#include "reportwindow/ReportState.h"
#include "reportwindow/Statements.h"
#include "support/WorkerProcess.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

using namespace company;

// Runs the year-end operations against real company databases and checks the result by querying
// the books directly. Each test seeds the open company through post, stock and plain SQL, then
// calls rollOver or carryForward, or drives the window that leads to them. It then reads balances
// and batch stock from the database that was written, and often from the source as well, so that
// unwanted changes show up. Failure cases break a column on purpose and compare row counts taken
// before and after. SetUp must run first, because it fixes the database name that a roll-over is
// expected to produce.
class YearEndTest : public YearEndTestBase {
protected:
    void SetUp() override
    {
        YearEndTestBase::SetUp();
        // The base SetUp can skip the test, and a skip does not stop this function by itself;
        // without the return, the lines below would run with no server prepared.
        if (IsSkipped())
            return;
        gLogin().gServerName = server->config().description();
        // The new database is named after the open company's code followed by the new company id,
        // which these tests expect to be 12.
        newName = dbName + "12";
        made << newName;
    }

    // Posts one voucher in a transaction of its own. It is stored as two mirrored rows, one for
    // each ledger, so a count of rows by TrType gives 2 for a single voucher. A nonzero optional
    // marks the voucher as pending, which keeps it out of balances.
    void post(const QDate& d, const QString& kind, qint64 dr, qint64 cr, double amount, int optional = 0)
    {
        db::Transaction t(db);
        mdlAccounts::PostVoucher(db, kind, d, dr, cr, "", amount, 1, 0, "1", "", optional);
        t.commit();
    }
    // Moves one batch through UpdateStock at fixed rates, so stock is worth 5 a unit at the
    // purchase rate. The database is a parameter because the carry-forward test also fills the
    // older company.
    void stock(const db::Database& on, const QDate& d, const QString& kind, qint64 ref, int mode, qint64 item,
               const QString& batch, double qty, int nonSaleable = 0)
    {
        db::Transaction t(on);
        mdlStock::StockLine l;
        l.ItemID = qint32(item);
        l.Batch = batch;
        l.Qty = qty;
        l.PRate = 5;
        l.SRate = 8;
        l.MRP = 10;
        l.Expiry = QDate(2027, 3, 1);
        l.blnNonSaleable = nonSaleable;
        // A failed ASSERT returns from this helper only, before the commit, and the calling test
        // carries on. The macro also requires the helper to return void.
        ASSERT_TRUE(mdlStock::UpdateStock(on, kind, mode, ref, {}, l, d, true));
        t.commit();
    }
    // Debit balance of a ledger from its debit-side rows (assets), or credit
    // balance from its credit-side rows (liabilities).
    static double balance(const db::Database& on, qint64 lid, bool creditSide)
    {
        // Every voucher has a row from each ledger's point of view. For capital of 200 (debit 3,
        // credit 24), the row with DrLID 3 and CrLID 24 has AmountD 200, so the sum is +200 both
        // for ledger 3 on the debit side and for ledger 24 on the credit side.
        return db::toDouble(on.scalar(QStringLiteral("SELECT SUM(AmountD - AmountC) FROM tblVoucher WHERE %1 = ? "
                                                     "AND Optional = 0")
                                          .arg(creditSide ? "CrLID" : "DrLID"),
                                      {lid}));
    }
    // Nets the stock history into a map keyed "ItemID/Batch". Batches that net to zero are
    // dropped, so a sold-out batch in the old books equals a batch with no rows in the new ones;
    // negative batches stay in.
    static std::map<QString, double> stockByBatch(const db::Database& on, int nonSaleable)
    {
        std::map<QString, double> m;
        for (const db::Row& r : on.rows("SELECT ItemID, Batch, SUM(QtyIN - QtyOut) FROM tblStockHistory "
                                        "WHERE blnNonSaleable = ? GROUP BY ItemID, Batch",
                                        {nonSaleable}))
            if (db::toDouble(r[2]) != 0)
                m[db::toText(r[0]) + "/" + db::toText(r[1])] = db::toDouble(r[2]);
        return m;
    }

    QString newName;
};

// Here the period date is the first day of the new year, 1 April 2025, unlike the split, which
// takes the last day of the closed one. The seeded entries cover a debit, a credit, a settled and
// a fractional balance, and batches with positive, negative, zero and non-saleable stock.
TEST_P(YearEndTest, RollOverCarriesClosingBalancesIntoTheNewPeriod)
{
    for (qint64 i : {1, 2, 3})
        addItem(i);
    const QDate day(2024, 6, 1);
    post(day, "Sales", 3, 1, 1000);              // cash Dr 1000
    post(day, "Payment", 2, 4, 300);             // bank Cr 300
    post(day, "Purchase", 2, 101, 500);          // supplier Cr 500 …
    post(day, "Payment", 101, 3, 500);           // … paid: 0
    post(day, "Journal", 3, 24, 200);            // capital brought in
    post(day, "Sales", 100, 1, 250.125);         // customer, rounded to the paisa
    post(day, "Sales", 3, 1, 999, 1);            // pending: left out
    stock(db, day, "Purchase", 1, mdlStock::StockIn, 1, "B1", 10);
    stock(db, day, "Sales", 1, mdlStock::StockOut, 1, "B1", 3);
    // Two in and seven out leaves batch N at -5, which has to be carried over as a negative
    // quantity and not dropped.
    stock(db, day, "Purchase", 2, mdlStock::StockIn, 2, "N", 2);
    stock(db, day, "Sales", 2, mdlStock::StockOut, 2, "N", 7);
    // Five in and five out nets to zero, so this batch has nothing to carry forward.
    stock(db, day, "Purchase", 3, mdlStock::StockIn, 3, "Z", 5);
    stock(db, day, "Sales", 3, mdlStock::StockOut, 3, "Z", 5);
    stock(db, day, "Purchase", 4, mdlStock::StockIn, 1, "D", 4, 1);    // damaged, not for sale
    db.exec("INSERT INTO tblSales (InvId, InvNo, InvDate, VchType) VALUES (1, '1', ?, 'Sales')", {day});
    db.exec("INSERT INTO tblSettings (KeyName, ValueName, SystemName) VALUES (?, 'x', 'local')",
            {dbName + "_RETAIL_Sales"});
    const QString schemes = AppPaths::resourceFile("PrintSCH");
    QDir().mkpath(schemes);
    QFile f(QDir(schemes).filePath(dbName + "_RETAIL-Sales.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("layout");
    f.close();
    // Taken after all seeding and before the roll-over, so that any difference at the end can only
    // come from the roll-over itself.
    const auto before = booksCounts();

    yearend::Options o;
    o.periodDate = QDate(2025, 4, 1);
    // The proposed name joins the given name and the year of the period date: SHOP and 1 April
    // 2025 give SHOP_2025.
    o.destination = yearend::proposedDestination("SHOP", o.periodDate);
    const auto r = yearend::rollOver(startup, db, o);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The database carries the code built from the id, while SHOP_2025 is only the company's
    // display name.
    EXPECT_EQ(r.database, newName);
    EXPECT_EQ(r.id, 12);

    const auto listed = startup.rows("SELECT CompanyName, FyStartDate, FyEndDate FROM tblCompany WHERE CompanyID = 12 "
                                     "AND CompanyCode = ?",
                                     {newName});
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(db::toText(listed[0][0]), "SHOP_2025");
    db::Database nd = server->open(newName);
    const auto rec = nd.rows("SELECT CompanyName, FyStartDate, FyEndDate FROM tblCompanyMaster");
    ASSERT_EQ(rec.size(), 1u);
    EXPECT_EQ(db::toText(rec[0][0]), "SHOP_2025");
    EXPECT_EQ(db::toDate(rec[0][1]), QDate(2025, 4, 1));
    EXPECT_EQ(db::toDate(rec[0][2]), QDate(2026, 3, 31));
    EXPECT_EQ(db::toDate(listed[0][2]), QDate(2026, 3, 31));

    // Only opening postings, dated the period date, balanced; each asset,
    // liability and capital ledger stands as in SHOP (to the paisa); the
    // year's result went to the profit and loss ledger.
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblVoucher WHERE TrType <> 'Opening' OR TrDate <> ?",
                                  {QDate(2025, 4, 1)})),
              0);
    // Debits and credits must cancel over the whole table, which holds only if the year's result
    // is posted along with the ledger balances.
    EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher")), 0);
    // The tolerance covers rounding to the paisa: ledger 100 stands at 250.125 in the old books
    // and 250.13 in the new, a difference of 0.005.
    for (qint64 lid : {3, 4, 100})
        EXPECT_NEAR(balance(nd, lid, false), balance(db, lid, false), 0.006) << lid;
    EXPECT_DOUBLE_EQ(balance(nd, 100, false), 250.13);
    EXPECT_DOUBLE_EQ(balance(nd, 4, false), -300);
    // The supplier was credited 500 and then paid 500, so a nil balance produces no opening row at
    // all.
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblVoucher WHERE DrLID = 101 OR CrLID = 101")), 0);
    EXPECT_DOUBLE_EQ(balance(nd, 24, true), 200);
    const double result = reportwindow::YearResult(db, QDate(2024, 4, 1), QDate(2025, 3, 31));
    // Sales of 1000 and 250.125, less 800 of expense on ledger 2, plus stock at rate 5: 7 left of
    // B1 gives 35 and -5 of N gives -25, so the result is about 460.125. The pending 999 and the
    // damaged batch do not count.
    EXPECT_NEAR(result, 1250.125 - 800 + 7 * 5 - 5 * 5, 0.006);
    // Ledger 30 is the profit and loss ledger; a profit stands on its credit side, hence the
    // credit-side balance.
    EXPECT_NEAR(balance(nd, 30, true), result, 0.001);
    // The opening balance is also kept on the ledger record, as a side and an unsigned amount, so
    // -300 on the bank reads "Cr 300". It has to agree with the opening postings.
    const auto ledger = [&](qint64 lid) {
        const auto row = nd.rows("SELECT Type, OpBalance FROM tblLedger WHERE LID = ?", {lid});
        return db::toText(row[0][0]) + " " + QString::number(db::toDouble(row[0][1]));
    };
    EXPECT_EQ(ledger(4), "Cr 300");
    EXPECT_EQ(ledger(101), "Dr 0");
    // Cash received 1000 from sales and 200 of capital and paid out 500, which leaves 700.
    EXPECT_EQ(ledger(3), "Dr 700");
    EXPECT_EQ(ledger(24), "Cr 200");

    // Every batch's stock as in SHOP, saleable and not; history dated the day
    // before; the negative batch's line carries QtyOut.
    EXPECT_EQ(stockByBatch(nd, 0), stockByBatch(db, 0));
    EXPECT_EQ(stockByBatch(nd, 1), stockByBatch(db, 1));
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStockHistory WHERE VchType <> 'Opening Stock' "
                                  "OR VchDate <> ?",
                                  {QDate(2025, 3, 31)})),
              0);
    // The net -5 of batch N is written as QtyIN 0 and QtyOut 5, never as a negative QtyIN.
    const auto line = nd.rows("SELECT QtyIN, QtyOut FROM tblStockJournalDetail WHERE VchID = 1 AND ItemID = 2");
    ASSERT_EQ(line.size(), 1u);
    EXPECT_EQ(db::toDouble(line[0][0]), 0);
    EXPECT_EQ(db::toDouble(line[0][1]), 5);
    const auto vouchers = nd.rows("SELECT VchID, VchDate, blnNonSaleable FROM tblStockJournal ORDER BY VchID");
    // Saleable and non-saleable stock go into separate vouchers, the non-saleable one second. Both
    // checks below rely on the ORDER BY.
    ASSERT_EQ(vouchers.size(), 2u);
    EXPECT_EQ(db::toDate(vouchers[0][1]), QDate(2025, 4, 1));
    EXPECT_EQ(db::toInt(vouchers[1][2]), 1);
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblSales")), 0);
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tbluserLogs")), 0);
    // Print settings are keyed by the database name, so the copy has to rename the prefix or the
    // new company would not find its own settings.
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblSettings WHERE KeyName = ?", {newName + "_RETAIL_Sales"})), 1);
    nd.close();

    // SHOP itself unchanged; its scheme file copied under the new name.
    EXPECT_EQ(booksCounts(), before);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblSettings WHERE KeyName = ?", {dbName + "_RETAIL_Sales"})), 1);
    EXPECT_TRUE(QFile::exists(QDir(schemes).filePath(newName + "_RETAIL-Sales.txt")));
}

// A failure late in the copy must undo everything: no new database, no entry in the company list
// and no change in the source.
TEST_P(YearEndTest, FailedRollOverLeavesNoCompanyBehind)
{
    addItem(1);
    post(QDate(2024, 6, 1), "Sales", 3, 1, 1000);
    stock(db, QDate(2024, 6, 1), "Purchase", 1, mdlStock::StockIn, 1, "B1", 10);
    // The last step in the copy, after every posting, cannot run.
    db.exec("ALTER TABLE tblSettings RENAME COLUMN KeyName TO KeyNameOld");
    // Counted after the column was renamed, so the comparison covers only what the roll-over does.
    const auto before = tableCounts();
    yearend::Options o;
    o.periodDate = QDate(2025, 4, 1);
    o.destination = "SHOP_2025";
    const auto r = yearend::rollOver(startup, db, o);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_FALSE(server->exists(newName));
    // Only the open company may be listed; a leftover entry would point to a database that does
    // not exist.
    EXPECT_EQ(db::toInt(startup.scalar("SELECT COUNT(*) FROM tblCompany")), 1);
    EXPECT_EQ(tableCounts(), before);
}

// With split set, the period date is the last day of the closed part. Entries up to and including
// it are condensed into opening balances, and entries after it are copied as they are.
TEST_P(YearEndTest, SplitKeepsTheLaterTransactionsAndPostsTheResult)
{
    addItem(1);
    addItem(2);
    const QDate d(2025, 3, 31);
    post(QDate(2024, 4, 1), "Journal", 3, 24, 5000);   // capital brought in
    post(QDate(2025, 3, 10), "Payment", 41, 3, 1500);  // an expense: the year's loss
    post(QDate(2025, 4, 2), "Sales", 3, 1, 100);        // after the date: kept
    // Batch B1 has 10 in and 4 out by the date, so it opens at 6; the sale of 1 on 3 April is kept
    // and brings it to 5.
    stock(db, QDate(2024, 3, 1), "Opening Stock", 1, mdlStock::StockIn, 1, "B1", 10);
    stock(db, QDate(2025, 3, 20), "Sales", 1, mdlStock::StockOut, 1, "B1", 4);
    stock(db, QDate(2025, 4, 3), "Sales", 2, mdlStock::StockOut, 1, "B1", 1);
    // Together with the next line this leaves 0.00004 of batch T, a remainder too small to count
    // as stock.
    stock(db, QDate(2024, 3, 1), "Opening Stock", 1, mdlStock::StockIn, 2, "T", 1.00004);
    stock(db, QDate(2024, 3, 1), "Sales", 3, mdlStock::StockOut, 2, "T", 1);
    // The two invoices sit on either side of the boundary: one on the date itself, which is
    // closed, and one on the day after, which is kept.
    db.exec("INSERT INTO tblSales (InvId, InvNo, InvDate, VchType) VALUES (1, '1', ?, 'Sales'), "
            "(2, '2', ?, 'Sales')",
            {d, d.addDays(1)});
    db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Batch) VALUES (1, 1, 1, 4, 'B1'), (1, 2, 1, 1, 'B1')");
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate) VALUES (57, '3', 'Receipt Note', ?), "
            "(12, '1', 'Delivery Note', ?)",
            {QDate(2025, 4, 5), QDate(2025, 3, 1)});
    // Stock at no cost, so that the stock values leave the result alone.
    db.exec("UPDATE tblStock SET Prate = 0");

    yearend::Options o;
    o.periodDate = d;
    o.destination = "SHOP_2025";
    o.split = true;
    const auto r = yearend::rollOver(startup, db, o);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    db::Database nd = server->open(newName);
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblSales")), 1);
    EXPECT_EQ(db::toInt(nd.scalar("SELECT InvId FROM tblSales")), 2);
    // Item lines have no date of their own, so they must follow the invoice they belong to.
    EXPECT_EQ(db::toInt(nd.scalar("SELECT InvID FROM tblSalesItem")), 2);
    // The opening-stock voucher follows the kept stock vouchers; the nearly
    // empty batch is left out; the batch's quantity is its history's.
    const auto v = nd.rows("SELECT VchID, VchDate FROM tblStockJournal WHERE VchType = 'Opening Stock'");
    ASSERT_EQ(v.size(), 1u);
    // The highest voucher id kept is 57, from the receipt note of 5 April, so the opening stock
    // takes 58 and cannot collide with it.
    EXPECT_EQ(db::toInt(v[0][0]), 58);
    EXPECT_EQ(db::toDate(v[0][1]), d);
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblStockJournalDetail WHERE VchID = 58")), 1);
    const auto h = nd.rows("SELECT RefId, VchDate, QtyIN FROM tblStockHistory WHERE VchType = 'Opening Stock'");
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(db::toInt(h[0][0]), 58);
    // The history row is dated a day before the voucher, so the opening stock comes ahead of any
    // movement on the voucher's own date.
    EXPECT_EQ(db::toDate(h[0][1]), QDate(2025, 3, 30));
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][2]), 6);
    // The opening 6 less the kept sale of 1.
    EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT Qty FROM tblStock WHERE ItemID = 1 AND Batch = 'B1'")), 5);
    // Balances as of the date, capital included; the loss against ledger 0.
    const auto loss = nd.rows("SELECT AmountD, AmountC, TrDate, VchNo FROM tblVoucher WHERE DrLID = 30 AND CrLID = 0");
    ASSERT_EQ(loss.size(), 1u);
    // The loss is the 1500 expense alone, posted as a debit to ledger 30. The sale of 2 April
    // belongs to the later period and does not reduce it.
    EXPECT_DOUBLE_EQ(db::toDouble(loss[0][0]), 1500);
    EXPECT_DOUBLE_EQ(db::toDouble(loss[0][1]), 0);
    EXPECT_EQ(db::toDate(loss[0][2]), d);
    EXPECT_DOUBLE_EQ(balance(nd, 24, true), 5000);
    // Cash opens at 5000 less 1500, and the kept sale adds 100 on top.
    EXPECT_DOUBLE_EQ(balance(nd, 3, false), 3500 + 100);
    // Two rows are one voucher: the kept sale, seen from both of its ledgers.
    EXPECT_EQ(db::toInt(nd.scalar("SELECT COUNT(*) FROM tblVoucher WHERE TrType = 'Sales'")), 2);
    EXPECT_DOUBLE_EQ(db::toDouble(nd.scalar("SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher")), 0);
    nd.close();
}

// Opening entries already in the open company are replaced by the older company's closing
// balances, while its own transactions stay untouched. The test first provokes a failure and then
// runs the same call to success on the same data.
TEST_P(YearEndTest, CarryForwardReplacesTheOpeningEntriesInOneGo)
{
    yearend::Options o;
    o.periodDate = QDate(2025, 3, 31);
    // Refused before anything is read or changed.
    EXPECT_EQ(yearend::carryForward(db, "", o).message, yearend::noOlderText());
    // The name is compared without regard to case or surrounding spaces, so the open company
    // cannot slip through as its own predecessor.
    EXPECT_EQ(yearend::carryForward(db, " " + dbName.toUpper() + " ", o).message, yearend::sameOlderText());

    // The older company: balances up to the date, and its stock.
    const QString olderName = testsupport::uniqueDbName("vko");
    made << olderName;
    db::Database older = testsupport::freshCompanyDb(*server, olderName);
    {
        db::Transaction t(older);
        mdlAccounts::PostVoucher(older, "Sales", QDate(2025, 3, 1), 100, 1, "", 800, 1, 0, "1", "", 0);
        // Dated after the period date, so it must not reach the opening balance, which stays at
        // 800 and does not become 850.
        mdlAccounts::PostVoucher(older, "Sales", QDate(2025, 4, 2), 100, 1, "", 50, 2, 0, "2", "", 0);
        t.commit();
    }
    addItem(1);
    older.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName) VALUES (1, 'IT1', 'Item 1')");
    // The stray 0.00004 is expected to be rounded away, leaving an opening quantity of 12.
    stock(older, QDate(2025, 3, 1), "Purchase", 1, mdlStock::StockIn, 1, "B1", 12.00004);
    older.close();

    // The open company, the year from 1 April 2025: old opening entries, and
    // a voucher of another kind holding id 1.
    db.exec("UPDATE tblCompanyMaster SET FyStartDate = ?, FyEndDate = ?", {QDate(2025, 4, 1), QDate(2026, 3, 31)});
    // An old opening entry on a ledger for which the older company has no balance; it must vanish,
    // not linger beside the new ones.
    post(QDate(2025, 3, 31), "Opening", 3, 0, 400);
    post(QDate(2025, 4, 5), "Sales", 3, 1, 70);
    stock(db, QDate(2025, 3, 30), "Opening Stock", 1, mdlStock::StockIn, 1, "B1", 9);
    // The old opening stock also refers to id 1, so deleting by id alone would take this receipt
    // note and its line with it.
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate) VALUES (1, '1', 'Receipt Note', ?)",
            {QDate(2025, 4, 3)});
    db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, QtyIN) VALUES (1, 1, 1, 'R', 2)");

    // A failure after the deletions changes nothing.
    const auto before = tableCounts();
    db.exec("ALTER TABLE tblLedger RENAME COLUMN OpBalance TO OpBalanceOld");
    auto r = yearend::carryForward(db, olderName, o);
    EXPECT_FALSE(r.ok);
    // The old opening entries count here too, so equal counts show that the deletions were rolled
    // back.
    EXPECT_EQ(tableCounts(), before);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher WHERE TrType = 'Opening' AND DrLID = 3")), 1);
    db.exec("ALTER TABLE tblLedger RENAME COLUMN OpBalanceOld TO OpBalance");

    r = yearend::carryForward(db, olderName, o);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    // The debit openings (the older year's profit goes to the credit of
    // PROFIT & LOSS ACCOUNT against OPENING BALANCE).
    const auto opening = db.rows("SELECT DrLID, CrLID, AmountD, TrDate, VchNo FROM tblVoucher WHERE TrType = 'Opening' "
                                 "AND AmountD > 0 AND DrLID <> 0");
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(db::toInt(opening[0][0]), 100);
    EXPECT_DOUBLE_EQ(db::toDouble(opening[0][2]), 800);
    EXPECT_EQ(db::toDate(opening[0][3]), QDate(2025, 4, 1));   // the open year's first day
    EXPECT_EQ(db::toText(opening[0][4]), "Opening");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher WHERE TrType = 'Sales'")), 2);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT OpBalance FROM tblLedger WHERE LID = 100")), 800);
    // The older company has nothing on ledger 3, so its opening balance is nil and the former 400
    // is gone.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT OpBalance FROM tblLedger WHERE LID = 3")), 0);
    // The receipt note keeps id 1 and its line; the opening stock takes the next id.
    EXPECT_EQ(db::toText(db.scalar("SELECT VchType FROM tblStockJournal WHERE VchID = 1")), "Receipt Note");
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStockJournalDetail WHERE VchID = 1")), 1);
    const auto h = db.rows("SELECT RefId, VchDate, QtyIN FROM tblStockHistory WHERE VchType = 'Opening Stock'");
    ASSERT_EQ(h.size(), 1u);
    // Id 1 is still held by the receipt note, so the next free id is 2.
    EXPECT_EQ(db::toInt(h[0][0]), 2);
    EXPECT_EQ(db::toDate(h[0][1]), QDate(2025, 3, 31));
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][2]), 12);
    EXPECT_EQ(db::toInt(db.scalar("SELECT SlNo FROM tblStockJournalDetail WHERE VchID = 2")), 0);
    // The old opening 9 is replaced by 12; if it were added to, the batch would show 21.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE ItemID = 1 AND Batch = 'B1'")), 12);
}

// Drives the window from its proposed values through a refused and then an accepted roll-over, and
// ends on the carry-forward tab. Prompts are answered from a prepared list, so each expected one
// has to be queued before the click that raises it.
TEST_P(YearEndTest, WindowProposesTheDestinationAndRollsOver)
{
    gLogin().gCompanyDb = dbName;
    // Deliberately far from the year's end, so that a proposal based on the working date would
    // fail the check on the date box.
    gLogin().gAppDate = QDate(2025, 12, 15);
    gLogin().gFyEndDate = QDate(2025, 3, 31);
    ASSERT_TRUE(shell::hasWindow("frmEndofPeriod"));
    auto* w = new frmEndofPeriod;
    EXPECT_EQ(w->windowTitle(), "End of Period");
    EXPECT_EQ(w->findChild<QLineEdit*>("txtSourceCompany")->text(), dbName);
    auto* dest = w->findChild<QComboBox*>("cboDestination");
    // The day after the current year's end, whatever the working date.
    EXPECT_EQ(w->findChild<QDateEdit*>("dtpdate")->date(), QDate(2025, 4, 1));
    EXPECT_EQ(dest->currentText(), dbName + "_2025");
    auto* ok = w->findChild<QPushButton*>("cmdOK");
    EXPECT_EQ(QKeySequence::mnemonic(ok->text()), QKeySequence(Qt::ALT | Qt::Key_O));
    EXPECT_EQ(w->focusProxy(), w->findChild<QDateEdit*>("dtpdate"));
    w->findChild<QDateEdit*>("dtpdate")->setDate(QDate(2026, 4, 1));
    // The proposed name follows the date box, so changing the year there changes the suffix from
    // 2025 to 2026.
    EXPECT_EQ(dest->currentText(), dbName + "_2026");
    EXPECT_EQ(w->findChild<QComboBox*>("cboOldCompany")->count(), 1);
    EXPECT_TRUE(w->findChild<QCheckBox*>("chkLedger")->isChecked());
    EXPECT_TRUE(w->findChild<QCheckBox*>("chkStock")->isChecked());

    // The new period is confirmed in words first; No changes nothing.
    const QString question = "The new year will run from 1 April 2026 to 31 March 2027. Do you want to close the "
                             "current year and open it?";
    EXPECT_EQ(yearend::periodQuestion(QDate(2026, 4, 1)), question);
    prompts->expect(question, ui::No);
    EXPECT_FALSE(w->cmdOK_Click());
    ASSERT_FALSE(prompts->shown().empty());
    EXPECT_EQ(prompts->shown().back().defaultButton, int(ui::No)) << "Enter answers No";
    EXPECT_FALSE(server->exists(newName));
    // After a No the button has to be usable again, because the same window is used for the next
    // attempt.
    EXPECT_TRUE(ok->isEnabled());
    // A successful run raises two prompts in this order, the question and then the closing
    // message.
    prompts->expect(question, ui::Yes);
    prompts->expect(yearend::doneText(), ui::Ok);
    EXPECT_TRUE(w->cmdOK_Click());
    EXPECT_TRUE(server->exists(newName));
    EXPECT_EQ(db::toText(startup.scalar("SELECT CompanyName FROM tblCompany WHERE CompanyCode = ?", {newName})),
              dbName + "_2026");

    // The carry-forward tab proposes the day before the open year, which
    // brings the older company's closing balances; it refuses the open
    // company itself before asking anything.
    gLogin().gFyStartDate = QDate(2025, 4, 1);
    w->findChild<QTabWidget*>("SSTab1")->setCurrentIndex(1);
    EXPECT_EQ(w->findChild<QDateEdit*>("dtpdate")->date(), QDate(2025, 3, 31));
    auto* old = w->findChild<QComboBox*>("cboOldCompany");
    // The list is replaced by the open company alone to force the one choice that must be refused.
    old->clear();
    old->addItem(dbName);
    old->setCurrentIndex(0);
    prompts->expect(yearend::sameOlderText(), ui::Ok);
    EXPECT_FALSE(w->cmdOK_Click());
    delete w;
}

// The boxes of the End of Year page have Alt letters of their own that leave
// the main window's menus alone; each letter takes the focus to its box.
TEST_P(YearEndTest, WindowBoxesHaveAltLettersThatShadowNoMenu)
{
    gLogin().gCompanyDb = dbName;
    gLogin().gAppDate = QDate(2025, 12, 15);
    gLogin().gFyEndDate = QDate(2025, 3, 31);
    auto* w = new frmEndofPeriod;
    w->show();
    // Focus and Alt shortcuts work only in the active window, so showing it is not enough.
    QApplication::setActiveWindow(w);
    const QString menuLetters = "NMTLAROUWH";
    struct Case { const char* box; Qt::Key key; };
    const Case cases[] = {{"txtSourceCompany", Qt::Key_S}, {"cboDestination", Qt::Key_D}, {"Check1", Qt::Key_P}};
    // Gathers the Alt letters of all buttons, the check boxes included, to detect a letter used
    // twice.
    QSet<int> letters;
    for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
        if (!QKeySequence::mnemonic(b->text()).isEmpty()) letters.insert(QKeySequence::mnemonic(b->text())[0].key());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        EXPECT_FALSE(menuLetters.contains(QKeySequence(c.key).toString()));
        QWidget* box = w->findChild<QWidget*>(c.box);
        ASSERT_NE(box, nullptr);
        QWidget* owner = box;   // the check box carries its own letter, a box its caption's
        // A box without text of its own gets its letter from the label whose buddy it is; Qt moves
        // the focus to the buddy when that letter is pressed.
        for (QLabel* l : w->findChildren<QLabel*>())
            if (l->buddy() == box) owner = l;
        const QString text = qobject_cast<QLabel*>(owner) ? static_cast<QLabel*>(owner)->text()
                                                          : static_cast<QAbstractButton*>(owner)->text();
        EXPECT_EQ(QKeySequence::mnemonic(text), QKeySequence(int(Qt::AltModifier) | c.key)) << text.toStdString();
        // The check box is itself a button, so its letter is in the set already; only a letter
        // borrowed from a label counts as a clash.
        EXPECT_FALSE(letters.contains(c.key) && owner != box) << "shared with a button";
        // Starting from the date box each time ensures that the key press moves the focus, and
        // that it was not there from the previous case.
        w->findChild<QWidget*>("dtpdate")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), c.key, Qt::AltModifier);
        QWidget* focus = QApplication::focusWidget();
        // A compound box may hand the focus to a widget inside it, so a child of the box counts as
        // well.
        EXPECT_TRUE(focus == box || box->isAncestorOf(focus)) << (focus ? focus->objectName().toStdString() : "none");
    }
    delete w;
}

// TEST_P only defines the test bodies; they run once the suite is instantiated with its
// parameters, so the suite has to be named here.
VARNOK_DB_TEST(YearEndTest);
