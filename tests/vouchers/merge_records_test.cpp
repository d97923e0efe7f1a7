// Merging customers and items from the record browser: every reference moves
// in one transaction, No and a failure change nothing, only the administrator
// group merges, and a batch both items hold becomes one.

#include "VoucherFixture.h"

#include "core/posting/DocumentLock.h"
#include "core/shell/ShellServices.h"
#include "core/ui/Prompt.h"
#include "vouchers/MergeRecords.h"
#include "vouchers/frmEditWindow.h"

#include <QPointer>
#include <map>
#include "vouchers/BrowserModel.h"

using namespace vouchers;

// Two customers, and in some tests two items, are given rows in the tables that refer to them;
// then MergeRecords is called and the tables are read again. References are compared as a list of
// counts taken before and after, so that a merge must move all of them and a refused or failed one
// none. The answer to the question is readied with prompts->expect before the call, because the
// merge asks while it runs. SetUp seeds only the customer's references; the item tests add their
// own stock.
class MergeRecordsTest : public VoucherDbTest {
protected:
    // kA is the source in most tests and starts with all the references; kB is the target and
    // starts with none.
    static constexpr qint64 kA = kCustomer, kB = kFarCustomer;

    void SetUp() override
    {
        VoucherDbTest::SetUp();
        if (IsSkipped()) return;
        // Merging needs the administrator flag, so it is on by default here and the permission
        // test turns it off.
        gLogin().gBlnAdmin = true;
        const QDate d(2025, 4, 10);
        // One sale of 100 as two rows: the customer debited against cash, and cash credited
        // against the customer. That puts kA once in DrLID and once in CrLID and gives it a net
        // balance of 100.
        db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, TrDate, DrLID, CrLID, AmountD, AmountC, Optional) "
                "VALUES (1, 1, 'Sales', ?, ?, 3, 100, 0, 0), (1, 1, 'Sales', ?, 3, ?, 0, 100, 0)",
                {d, kA, d, kA});
        db.exec("INSERT INTO tblSales (InvId, InvNo, InvDate, VchType, LedgerId) VALUES (1, 'S1', ?, 'Sales', ?)", {d, kA});
        db.exec("INSERT INTO tblPurchase (InvId, InvNo, InvDate, VchType, LedgerId) VALUES (1, 'P1', ?, 'Purchase', ?)",
                {d, kA});
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID) VALUES (1, '1', 'Sales Return', ?, ?)",
                {d, kA});
        db.exec("INSERT INTO tblOrder (InvId, InvNo, InvDate, VchType, LedgerId) VALUES (1, '1', ?, 'SalesOrder', ?)",
                {d, kA});
        // This one note names kA in five columns: the credit side, the party and the three tax
        // ledgers. A merge that changes only the usual ledger column would leave the others
        // behind.
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, VchType, DrLid, CrLid, amount, partyID, CGSTLID, SGSTLID, "
                "IGSTLID) VALUES (1, '1', ?, 'CreditNote', ?, ?, 10, ?, ?, ?, ?)",
                {d, kRent, kA, kA, kA, kA, kA});
        // A second note that names kA on the credit side only, which makes that count 2 and the
        // other counts 1.
        db.exec("INSERT INTO tblNotes (VchId, VchNo, Vchdate, VchType, DrLid, CrLid, amount) "
                "VALUES (2, '1', ?, 'Receipt', 3, ?, 10)",
                {d, kA});
    }
    // Every reference to a ledger, table by table.
    std::vector<int> references(qint64 lid) const
    {
        // The order of the queries is the order of the counts, so the seventh number is the credit
        // side of tblNotes. Another query here also changes the expected list and the lists of
        // eleven zeros in the tests.
        std::vector<int> out;
        for (const char* sql :
             {"SELECT COUNT(*) FROM tblVoucher WHERE DrLID = ?", "SELECT COUNT(*) FROM tblVoucher WHERE CrLID = ?",
              "SELECT COUNT(*) FROM tblSales WHERE LedgerId = ?", "SELECT COUNT(*) FROM tblPurchase WHERE LedgerId = ?",
              "SELECT COUNT(*) FROM tblStockJournal WHERE LedgerID = ?", "SELECT COUNT(*) FROM tblOrder WHERE LedgerId = ?",
              "SELECT COUNT(*) FROM tblNotes WHERE CrLid = ?", "SELECT COUNT(*) FROM tblNotes WHERE partyID = ?",
              "SELECT COUNT(*) FROM tblNotes WHERE CGSTLID = ?", "SELECT COUNT(*) FROM tblNotes WHERE SGSTLID = ?",
              "SELECT COUNT(*) FROM tblNotes WHERE IGSTLID = ?"})
            out.push_back(count(QString::fromLatin1(sql), {lid}));
        return out;
    }
    static QString merge() { return QStringLiteral("You opted to merge the Ledger"); }
};

TEST_P(MergeRecordsTest, CustomerOntoAnotherMovesEveryReference)
{
    const std::vector<int> before = references(kA);
    // This proves the seeded rows before anything is merged; with a table left empty the later
    // comparisons would pass without testing it.
    ASSERT_EQ(before, (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 1, 1, 1, 1}));
    // The balance is read now because the source has no postings left after the merge.
    const double balanceA = net(kA);

    // After No the call reports false and the counts stay the same, so the second call starts from
    // untouched data.
    prompts->expect(merge(), ui::No);
    EXPECT_FALSE(MergeRecords(db, "Customer", kA, kB));
    EXPECT_EQ(references(kA), before);

    prompts->expect(merge(), ui::Yes);
    EXPECT_TRUE(MergeRecords(db, "Customer", kA, kB));
    EXPECT_EQ(prompts->last(), "Transfered Data to Destination Ledger");
    EXPECT_EQ(references(kA), std::vector<int>(11, 0));
    // kB had no references of its own, so it must now hold exactly the counts kA had.
    EXPECT_EQ(references(kB), before);
    EXPECT_DOUBLE_EQ(net(kB), balanceA);
    // The day totals follow the postings.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLedgerDayTotal WHERE LID = ?", {kA}), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLedger WHERE LID = ?", {kA}), 1);   // the source stays
    // Both readied answers must have been used, which shows that the question was asked each time.
    prompts->verifyAllShown();
}

TEST_P(MergeRecordsTest, OnlyTheAdministratorGroupAndOnlyLedgersAndItems)
{
    gLogin().gBlnAdmin = false;
    EXPECT_FALSE(MergeRecords(db, "Customer", kA, kB));
    EXPECT_EQ(prompts->last(), shell::adminOnlyText());
    // The refusal comes before any change: kB still has none of the eleven kinds of reference.
    EXPECT_EQ(references(kB), std::vector<int>(11, 0));
    gLogin().gBlnAdmin = true;
    // The data kind is checked even for an administrator; the ids 1 and 2 play no part in the
    // refusal.
    EXPECT_FALSE(MergeRecords(db, "Category", 1, 2));
    EXPECT_EQ(prompts->last(), "Merge feature is not available for this data");
    EXPECT_FALSE(MergeRecords(db, "Customer", kA, 0));   // nothing asked
    // This covers all three calls above: each was turned down before the question was put.
    EXPECT_FALSE(prompts->wasShown(merge()));
}

TEST_P(MergeRecordsTest, FailureHalfWayChangesNothing)
{
    const std::vector<int> a = references(kA);
    const std::vector<int> b = references(kB);
    // The hook is called with the number of each step. Throwing at step 4 breaks off a merge that
    // is already under way, so the steps before it have to be rolled back.
    setMergeStepHook([](int step) {
        if (step == 4) throw db::DbError(QStringLiteral("disk full"));
    });
    prompts->expect(merge(), ui::Yes);
    EXPECT_FALSE(MergeRecords(db, "Customer", kA, kB));
    // The hook is set for the whole program, so it is removed before the checks; left in place it
    // would break later merges too.
    setMergeStepHook({});
    // The text of the database error reaches the user as the last message, and the call returns
    // false instead of throwing.
    EXPECT_EQ(prompts->last(), "disk full");
    EXPECT_EQ(references(kA), a);
    EXPECT_EQ(references(kB), b);
    // kB had no postings, so a day total under its id could only come from the merge that failed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblLedgerDayTotal WHERE LID = ?", {kB}), 0);
}

TEST_P(MergeRecordsTest, DraggingInTheBrowserMerges)
{
    QPointer<frmEditWindow> w = new frmEditWindow;
    w->DisplayEditData("Customer");
    // The rows are looked up by key, such as 102Key, so the test does not rely on the order of the
    // list. Both must be found, because -1 is no row to drag.
    int rowA = -1, rowB = -1;
    for (int r = 0; r < w->model()->rowCount(); ++r) {
        if (w->keyOf(r) == QString::number(kA) + "Key") rowA = r;
        if (w->keyOf(r) == QString::number(kB) + "Key") rowB = r;
    }
    ASSERT_GE(rowA, 0);
    ASSERT_GE(rowB, 0);
    const int rows = w->model()->rowCount();
    // The drop onto itself comes before any answer is readied, and the question must not appear at
    // all.
    w->dropEntry(rowA, rowA);   // onto itself: nothing
    EXPECT_FALSE(prompts->wasShown(merge()));
    prompts->expect(merge(), ui::Yes);
    // The first row is the one dragged and the second the one it is dropped on, so kA is merged
    // onto kB.
    w->dropEntry(rowA, rowB);
    EXPECT_EQ(references(kA), std::vector<int>(11, 0));
    EXPECT_EQ(w->model()->rowCount(), rows);   // the list is not read again
    w->close();
}

TEST_P(MergeRecordsTest, ItemsFoldTheBatchBothHold)
{
    const qint64 src = 801, tgt = 802;
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (801, 'DOLO', 'DOLO 650', 1), "
            "(802, 'DOLO650', 'DOLO-650', 1)");
    const QDate exp(2027, 3, 31), old(2026, 6, 30);
    // B1 of the target and b1 with a trailing blank of the source count as one batch, while X9
    // exists only at the source. The paired rows differ in rate, expiry, supplier and last
    // quantity, so that it shows which row wins.
    db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, SupplierID, LastPurchaseQty) "
            "VALUES (1, ?, 'B1', ?, 5, 10, 14, 20, ?, 5), (2, ?, 'b1 ', ?, 3, 12, 15, 21, 0, 3), "
            "(3, ?, 'X9', ?, 2, 8, 11, 16, 0, 2)",
            {tgt, exp, kSupplier, src, old, src, old});
    // The history agrees with the stock: the source batch has 4 in and 1 out, which leaves 3. Its
    // values are at its own rate of 12, so 4 in is worth 48 and 1 out is worth 12.
    db.exec("INSERT INTO tblStockHistory (StockHisId, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, PvalueIN, PvalueOut) "
            "VALUES (1, 'Purchase', 1, ?, 'B1', 5, 0, 50, 0), (2, 'Purchase', 2, ?, 'b1 ', 4, 0, 48, 0), "
            "(3, 'Sales', 1, ?, 'b1 ', 0, 1, 0, 12), (4, 'Purchase', 3, ?, 'X9', 2, 0, 16, 0)",
            {tgt, src, src, src});
    db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Batch) VALUES (1, 1, ?, 1, 'b1 ')", {src});
    db.exec("INSERT INTO tblOrderItem (SlNo, InvID, ItemId, Qty) VALUES (1, 1, ?, 4)", {src});

    prompts->expect("You opted to merge the Items", ui::Yes);
    ASSERT_TRUE(MergeRecords(db, "Items", src, tgt));
    EXPECT_EQ(prompts->last(), "Transfered Transactions to Destination Item");

    const auto batches = db.rows("SELECT Batch, Qty, Prate, Expiry, SupplierID, LastPurchaseQty FROM tblStock "
                                 "WHERE ItemID = ? ORDER BY Batch",
                                 {tgt});
    // Three batch rows become two: the shared one is folded and X9 only changes its item.
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(db::toText(batches[0][0]), "B1");
    // The quantities add up, 5 + 3 = 8. Everything else stays as the target had it: rate 10 and
    // not 12, the 2027 expiry, its supplier and its last purchase quantity of 5.
    EXPECT_DOUBLE_EQ(db::toDouble(batches[0][1]), 8);
    EXPECT_DOUBLE_EQ(db::toDouble(batches[0][2]), 10);
    EXPECT_EQ(db::toDate(batches[0][3]), exp);
    EXPECT_EQ(db::toInt(batches[0][4]), kSupplier);
    EXPECT_DOUBLE_EQ(db::toDouble(batches[0][5]), 5);
    EXPECT_EQ(db::toText(batches[1][0]), "X9");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStock WHERE ItemID = ?", {src}), 0);

    // Both histories on the one batch, its stock their sum, valued at its rate.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE ItemID = ? AND Batch = 'B1'", {tgt}), 3);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE ItemID = ? "
                                            "AND Batch = 'B1'",
                                            {tgt})),
                     8);
    // The moved rows are valued again at the rate of the kept batch: 4 in at 10 is 40 instead of
    // 48, and 1 out at 10 is 10 instead of 12.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT PvalueIN FROM tblStockHistory WHERE StockHisId = 2")), 40);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT PvalueOut FROM tblStockHistory WHERE StockHisId = 3")), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem WHERE ItemId = ? AND Batch = 'B1'", {tgt}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblOrderItem WHERE ItemId = ?", {tgt}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE ItemID = ?", {src}), 0);
    // count() returns the first value of any query, so here it reads the status itself. The source
    // item stays in its table but is switched off.
    EXPECT_EQ(count("SELECT ActiveStatus FROM tblItemMaster WHERE ItemID = ?", {src}), 0);
}


// A merge is kept by the lasting identities of the records (the item, the
// folded batch, the customer) for the carry between two years; a stock-ledger
// row or line that names the folded batch in another letter case or with
// blanks goes to the batch it was folded into, so that no stock is left on a
// batch text without a batch row.
TEST_P(MergeRecordsTest, AMergeIsKeptByIdentityAndEveryTextOfAFoldedBatchFolds)
{
    const qint64 src = 801, tgt = 802;
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, ActiveStatus) VALUES (801, 'DOLO', 'DOLO 650', 1), "
            "(802, 'DOLO650', 'DOLO-650', 1)");
    db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Qty, Prate) VALUES (1, ?, 'B1', 5, 10), (2, ?, 'b1', 4, 12)",
            {tgt, src});
    // The source batch is spelled b1 in its opening row and B1 with a blank in its sale, 9 in and
    // 5 out, which matches its stock of 4. Neither text equals the target's B1 exactly.
    db.exec("INSERT INTO tblStockHistory (StockHisId, VchType, RefId, ItemID, Batch, QtyIN, QtyOut) VALUES "
            "(1, 'Purchase', 1, ?, 'B1', 5, 0), (2, 'Opening Stock', 1, ?, 'b1', 9, 0), (3, 'Sales', 1, ?, 'B1 ', 0, 5)",
            {tgt, src, src});
    db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Batch) VALUES (1, 1, ?, 5, 'B1 ')", {src});
    // Table and column names cannot be bound as parameters, so they are put into the text from the
    // literals below; the id is bound.
    const auto guid = [&](const char* table, const char* key, qint64 id) {
        return db::toText(db.scalar(QStringLiteral("SELECT RowGuid FROM %1 WHERE %2 = ?").arg(table, key), {id}));
    };
    const QString srcItem = guid("tblItemMaster", "ItemID", src), tgtItem = guid("tblItemMaster", "ItemID", tgt);
    // The identities are read before the merge, since the row of the folded batch is gone
    // afterwards.
    const QString srcBatch = guid("tblStock", "StockId", 2), tgtBatch = guid("tblStock", "StockId", 1);
    const QString a = guid("tblLedger", "LID", kA), b = guid("tblLedger", "LID", kB);

    prompts->expect("You opted to merge the Items", ui::Yes);
    ASSERT_TRUE(MergeRecords(db, "Items", src, tgt));
    prompts->expect(merge(), ui::Yes);
    ASSERT_TRUE(MergeRecords(db, "Customer", kA, kB));

    // The key joins the table and the source identity, and the value is the identity it went into.
    // Comparing the whole map also catches a record too many.
    std::map<QString, QString> kept;
    for (const db::Row& r : db.rows("SELECT TableName, FromGuid, IntoGuid FROM tblMergedRecord"))
        kept[db::toText(r[0]) + ":" + db::toText(r[1])] = db::toText(r[2]);
    EXPECT_EQ(kept, (std::map<QString, QString>{{"tblItemMaster:" + srcItem, tgtItem},
                                                {"tblStock:" + srcBatch, tgtBatch},
                                                {"tblLedger:" + a, b}}));
    // One batch row, its stock-ledger rows all under its text: 5 + 9 - 5.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStock WHERE ItemID IN (?, ?)", {src, tgt}), 1);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE ItemID = ? AND "
                                            "Batch = 'B1'",
                                            {tgt})),
                     9);
    // No item is named in this query, so a row left under another spelling is found whichever item
    // it belongs to.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE Batch <> 'B1'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem WHERE ItemId = ? AND Batch = 'B1'", {tgt}), 1);

    // Merged back the other way: the record kept now is the first source, and
    // no chain of merges leads round in a circle.
    prompts->expect("You opted to merge the Items", ui::Yes);
    ASSERT_TRUE(MergeRecords(db, "Items", tgt, src));
    prompts->expect(merge(), ui::Yes);
    ASSERT_TRUE(MergeRecords(db, "Customer", kB, kA));
    // Without this the entries from the first reading would stay in the map and hide that their
    // records were replaced.
    kept.clear();
    for (const db::Row& r : db.rows("SELECT TableName, FromGuid, IntoGuid FROM tblMergedRecord"))
        kept[db::toText(r[0]) + ":" + db::toText(r[1])] = db::toText(r[2]);
    // The item and customer records now point the other way, and the earlier ones are gone. The
    // batch record stays as it was: the source had no batch row left to fold with, so B1 simply
    // moved over to it.
    EXPECT_EQ(kept, (std::map<QString, QString>{{"tblItemMaster:" + tgtItem, srcItem},
                                                {"tblStock:" + srcBatch, tgtBatch},
                                                {"tblLedger:" + b, a}}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStock WHERE ItemID = ?", {src}), 1);
}

// While another station closes the year (or carries balances into it), a
// merge is refused with the year-end message and moves nothing; afterwards it
// runs.
TEST_P(MergeRecordsTest, AMergeIsRefusedWhileTheYearIsClosed)
{
    const std::vector<int> before = references(kA);
    // A second connection to the same database plays the other station.
    db::Database other = server->open(dbName);
    {
        // The lock lasts as long as this object, so the inner block decides when the year-end
        // ends.
        posting::YearEndLock closing(other);
        // Yes is readied here, so the refusal below cannot come from the answer to the question.
        prompts->expect(merge(), ui::Yes);
        EXPECT_FALSE(MergeRecords(db, "Customer", kA, kB));
        EXPECT_EQ(prompts->last(), posting::yearEndBusyText());
        EXPECT_EQ(references(kA), before);
        // A refused merge must leave no record either, or the carry between years would follow a
        // merge that never took place.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblMergedRecord"), 0);
    }
    // The connection is closed only after the block, because the lock was taken through it and has
    // to be released first.
    other.close();
    prompts->expect(merge(), ui::Yes);
    // The same merge now goes through, which shows that the lock was the only obstacle and that
    // the refusal left nothing in the way.
    EXPECT_TRUE(MergeRecords(db, "Customer", kA, kB));
    EXPECT_EQ(references(kA), std::vector<int>(before.size(), 0));
}

// The parameterised tests above run only through this instantiation of their fixture.
VARNOK_DB_TEST(MergeRecordsTest);
