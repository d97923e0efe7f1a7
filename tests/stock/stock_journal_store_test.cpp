// Saving, re-saving and deleting stock vouchers with their stock and ledger postings.
#include "StockFixture.h"

#include <functional>

#include "core/db/Dialect.h"
#include "core/schema/Schema.h"
#include "core/ui/Registry.h"
#include "stock/StockJournalFills.h"

using namespace stock;

class StockJournalStoreTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "A1");
        addItem(2, "B2");
        addParty(200, "RAVI");
        addParty(300, "PHARMA DIST", "SUPPLIER");
    }
};
VARNOK_DB_TEST(StockJournalStoreTest);

TEST_P(StockJournalStoreTest, ResaveWritesWhatAFreshSaveOfTheChangedVoucherWrites)
{
    addBatch(1, 1, "B1", 50);
    addBatch(2, 2, "C1", 30);
    for (int mode : {ReceiptNote, DeliveryNote, SalesReturn, PurchaseReturn}) {
        SCOPED_TRACE(kindOfMode(mode).toStdString());
        const QStringList before = snapshot();
        const bool out = mode == DeliveryNote || mode == PurchaseReturn;
        Voucher v = voucher(mode, {line(1, "B1", out ? 0 : 10, out ? 10 : 0, 2, 100),
                                   line(2, "C1", out ? 0 : 4, out ? 4 : 0, 0, 50)},
                            mode == PurchaseReturn ? 300 : 200);
        ASSERT_TRUE(store().save(v).saved) << prompts->last().toStdString();
        const qint64 id = v.vchId;

        // reopen, change a quantity, drop a line, add one, save again
        auto reopened = store().load(id);
        ASSERT_TRUE(reopened.has_value());
        Voucher w = *reopened;
        StockJournalCalc calc(32);
        calc.typed(w, 0, out ? ColQtyOut : ColQtyIn, "7");
        w.lines.erase(w.lines.begin() + 1);
        w.lines.push_back(line(2, "C9", out ? 0 : 3, out ? 3 : 0, 1, 60));
        calc.computeLine(w.lines.back(), mode, ColQtyIn);
        calc.CalculateAmount(w);
        ASSERT_TRUE(store().save(w).saved) << prompts->last().toStdString();
        ASSERT_TRUE(store().save(w).saved) << "a second re-save of the same voucher";
        const QStringList resaved = snapshot();

        // the same final voucher saved fresh on the state before the first save
        ASSERT_TRUE(store().deleteEntry(w));
        EXPECT_EQ(snapshot(), before) << "a delete leaves everything as before the first save";
        Voucher fresh = *reopened;
        fresh.editMode = false;
        fresh.vchId = 0;
        fresh.stamp.clear();
        fresh.lines = w.lines;
        calc.CalculateAmount(fresh);
        ASSERT_TRUE(store().save(fresh).saved);
        // the deleted voucher's id and number stay given out: the fresh one
        // takes the next of each, and writes what the re-save wrote under them
        EXPECT_EQ(fresh.vchId, id + 1);
        EXPECT_EQ(fresh.vchNo.toInt(), w.vchNo.toInt() + 1);
        const QString kind = kindOfMode(mode);
        const db::Params ids{id, fresh.vchId};
        db.exec("UPDATE tblStockJournal SET VchID = ?, VchNo = ? WHERE VchID = ?", {id, w.vchNo, fresh.vchId});
        db.exec("UPDATE tblStockJournalDetail SET VchID = ? WHERE VchID = ?", ids);
        db.exec("UPDATE tblStockHistory SET RefId = ? WHERE RefId = ? AND VchType = ?", {id, fresh.vchId, kind});
        db.exec("UPDATE tblVoucher SET RefNo = ? WHERE RefNo = ? AND TrType = ?", {id, fresh.vchId, kind});
        db.exec("UPDATE tblCharges SET RefID = ? WHERE RefID = ? AND VchType = ?", {id, fresh.vchId, kind});
        EXPECT_EQ(snapshot(), resaved);
        ASSERT_TRUE(store().deleteEntry(*store().load(id)));
        EXPECT_EQ(snapshot(), before);
    }
}

// The party or an item deleted at another workstation before the voucher is
// saved: the save is refused naming it, and nothing is stored.
TEST_P(StockJournalStoreTest, APartyOrItemDeletedElsewhereRefusesTheSave)
{
    addBatch(1, 1, "B1", 50);
    addBatch(2, 2, "C1", 30);
    const struct { const char* gone; qint64 id; } cases[] = {{"tblItemMaster WHERE ItemID", 2},
                                                             {"tblLedger WHERE LID", 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gone);
        db::Transaction t(db);
        db.exec(QString("DELETE FROM %1 = ?").arg(c.gone), {c.id});
        const QStringList before = snapshot();
        Voucher v = voucher(SalesReturn, {line(1, "B1", 10, 0, 2, 100), line(2, "C1", 4, 0, 0, 50)}, 200);
        const SaveOutcome out = store().save(v);
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.refusal.message.endsWith("of this document is no longer stored: another workstation deleted it."))
            << out.refusal.message.toStdString();
        EXPECT_EQ(snapshot(), before);
        t.rollback();
    }
}

TEST_P(StockJournalStoreTest, DirectionOfEachLine)
{
    struct Case {
        int mode;
        double in, out, free;
        double qtyIn, qtyOut, batch;   // stock-ledger row and batch-row change (free goods included)
    } cases[] = {
        {ReceiptNote, 10, 0, 2, 12, 0, 12},
        {ReceiptNote, 0, 0, 5, 5, 0, 5},    // free goods only: in, the receipt's way
        {ReceiptNote, 0, 3, 0, 0, 3, -3},   // a receipt line with Qty- goes out
        {DeliveryNote, 0, 4, 1, 0, 5, -5},
        {DeliveryNote, 0, 0, 2, 0, 2, -2},
        {SalesReturn, 0, 0, 3, 3, 0, 3},
        {SalesReturn, 6, 0, 0, 6, 0, 6},
        {PurchaseReturn, 0, 2, 0, 0, 2, -2},
    };
    addBatch(1, 1, "B1", 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(kindOfMode(c.mode).toStdString() + " " + std::to_string(c.in) + "/" + std::to_string(c.out) +
                     "/" + std::to_string(c.free));
        Voucher v = voucher(c.mode, {line(1, "B1", c.in, c.out, c.free, 10)});
        ASSERT_TRUE(store().save(v).saved) << prompts->last().toStdString();
        const auto h = db.rows("SELECT QtyIN, QtyOut FROM tblStockHistory WHERE VchType = ? AND RefId = ?",
                               {v.kind(), v.vchId});
        ASSERT_EQ(h.size(), 1u);
        EXPECT_DOUBLE_EQ(db::toDouble(h[0][0]), c.qtyIn);
        EXPECT_DOUBLE_EQ(db::toDouble(h[0][1]), c.qtyOut);
        EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 20 + c.batch);
        EXPECT_DOUBLE_EQ(batchQty(1, "B1"), qoh(1, "B1"));   // one figure
        ASSERT_TRUE(store().deleteEntry(v));
        EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 20);
        EXPECT_DOUBLE_EQ(qoh(1, "B1"), 20);
    }
}

TEST_P(StockJournalStoreTest, ReturnsPostToTheLedger)
{
    struct Case {
        int mode, taxMode;
        QString mop;
        // main posting, then the tax posting (0: none)
        qint64 mainDr, mainCr, taxDr, taxCr;
    } cases[] = {
        {SalesReturn, TaxGST, "Credit", 6, 200, 35, 200},
        {SalesReturn, TaxVAT, "Credit", 6, 200, 35, 200},
        {SalesReturn, TaxKGST, "Credit", 6, 200, 40, 200},
        {SalesReturn, TaxCST, "Credit", 6, 200, 36, 200},
        {SalesReturn, TaxNone, "Credit", 6, 200, 0, 0},
        {SalesReturn, TaxGST, "Cash", 6, 3, 35, 3},
        {PurchaseReturn, TaxGST, "Credit", 300, 7, 300, 38},
        {PurchaseReturn, TaxVAT, "Credit", 300, 7, 300, 38},
        {PurchaseReturn, TaxKGST, "Credit", 300, 7, 300, 39},
        {PurchaseReturn, TaxCST, "Credit", 300, 7, 300, 37},
        {PurchaseReturn, TaxNone, "Cash", 3, 7, 0, 0},
    };
    addBatch(1, 1, "B1", 50);
    for (const Case& c : cases) {
        SCOPED_TRACE(kindOfMode(c.mode).toStdString() + " " + taxModeTexts()[c.taxMode].toStdString() + " " +
                     c.mop.toStdString());
        Voucher v = voucher(c.mode, {line(1, "B1", c.mode == SalesReturn ? 10 : 0, c.mode == SalesReturn ? 0 : 10, 0,
                                          100)},
                            c.mode == SalesReturn ? 200 : 300, c.mop);
        v.taxMode = c.taxMode;
        v.partyGstin = "32ABCDE1234F1Z5";   // a registered party (see ReturnsToAnUnregisteredSupplier...)
        ASSERT_TRUE(store().save(v).saved) << prompts->last().toStdString();
        const auto p = db.rows("SELECT DrLID, CrLID, AmountD FROM tblVoucher WHERE TrType = ? AND RefNo = ? "
                               "AND AmountD > 0 ORDER BY MainID",
                               {v.kind(), v.vchId});
        const bool taxed = c.taxDr != 0;
        ASSERT_EQ(p.size(), taxed ? 2u : 1u);
        EXPECT_EQ(db::toInt(p[0][0]), c.mainDr);
        EXPECT_EQ(db::toInt(p[0][1]), c.mainCr);
        EXPECT_DOUBLE_EQ(db::toDouble(p[0][2]), taxed ? 1000 : 1120);
        if (taxed) {
            EXPECT_EQ(db::toInt(p[1][0]), c.taxDr);
            EXPECT_EQ(db::toInt(p[1][1]), c.taxCr);
            EXPECT_DOUBLE_EQ(db::toDouble(p[1][2]), 120);
        }
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblVoucher WHERE TrType = ? AND RefNo = ?",
                                      {v.kind(), v.vchId})),
                  taxed ? 4 : 2);
        ASSERT_TRUE(store().deleteEntry(v));
        EXPECT_EQ(count("tblVoucher"), 0);
    }
    // receipt and delivery notes post nothing to the ledger
    for (int mode : {ReceiptNote, DeliveryNote}) {
        Voucher v = voucher(mode, {line(1, "B1", mode == ReceiptNote ? 5 : 0, mode == ReceiptNote ? 0 : 5, 0, 100)});
        ASSERT_TRUE(store().save(v).saved);
        EXPECT_EQ(count("tblVoucher"), 0);
    }
}

TEST_P(StockJournalStoreTest, AnOldSalesReturnMovesItsTaxPostingWhenSavedAgain)
{
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(SalesReturn, {line(1, "B1", 10, 0, 0, 100)});
    ASSERT_TRUE(store().save(v).saved);
    // an older version posted the tax to 36
    db.exec("UPDATE tblVoucher SET DrLID = 36 WHERE DrLID = 35");
    db.exec("UPDATE tblVoucher SET CrLID = 36 WHERE CrLID = 35");
    Voucher w = *store().load(v.vchId);
    ASSERT_TRUE(store().save(w).saved) << prompts->last().toStdString();
    EXPECT_EQ(rowsAsText("SELECT DrLID, CrLID, AmountD, AmountC FROM tblVoucher ORDER BY MainID, AmountD DESC"),
              (QStringList{"6|200|1000|0", "200|6|0|1000", "35|200|120|0", "200|35|0|120"}));
}

TEST_P(StockJournalStoreTest, ChecksBeforeSaving)
{
    addBatch(1, 1, "B1", 50);
    struct Case {
        const char* name;
        std::function<void(Voucher&)> change;
        QString message;
        int line, column;
    } cases[] = {
        // The refusal names the line and the empty box, and puts the cursor there.
        {"blank batch", [](Voucher& v) { v.lines[1].set(ColBatch, " "); },
         "Please Correct or remove this invalid Entry: the Batch of line 2 (Item 1) is empty.", 1, ColBatch},
        {"blank expiry", [](Voucher& v) { v.lines[0].set(ColExpiry, ""); },
         "Please Correct or remove this invalid Entry: the Expiry of line 1 (Item 1) is empty.", 0, ColExpiry},
        {"expiry that is not a date", [](Voucher& v) { v.lines[1].set(ColExpiry, "31/Feb/27"); },
         "The expiry date \"31/Feb/27\" of line 2 (Item 1) is not a date", 1, ColExpiry},
        {"no quantity anywhere", [](Voucher& v) { for (auto& l : v.lines) l.set(ColQtyIn, "0"); },
         "Please enter items to save the voucher", 0, ColItem},
        {"credit without party", [](Voucher& v) { v.ledgerId = 0; }, "Please select a party for the credit sale", -1, -1},
        {"no number", [](Voucher& v) { v.vchNo = "0"; }, "Please enter the VoucherNumber", -1, -1},
        {"quantity not a number", [](Voucher& v) { v.lines[1].set(ColQtyIn, "12abc"); },
         "\"12abc\" in the Qty+ of line 2 (Item 1) is not a number", 1, ColQtyIn},
        {"quantity too large", [](Voucher& v) { v.lines[0].set(ColFree, "100000000"); },
         "The value of the Free of line 1 (Item 1) is more than the largest the program holds (99,99,999).", 0, ColFree},
        {"quantity too small to store", [](Voucher& v) { v.lines[0].set(ColFree, "0.0000001"); },
         "The value of the Free of line 1 (Item 1) is smaller than the smallest quantity the program holds (0.000001).", 0,
         ColFree},
        {"rate not finite", [](Voucher& v) { v.lines[0].set(ColPRate, "inf"); },
         "\"inf\" in the PRate of line 1 (Item 1) is not a number", 0, ColPRate},
        {"amount too large", [](Voucher& v) { v.lines[1].set(ColMrp, "10000000000"); },
         "The value of the MRP of line 2 (Item 1) is more than the largest the program holds (99,99,99,999.99).", 1,
         ColMrp},
        {"amount just above the program's largest", [](Voucher& v) { v.lines[1].set(ColMrp, "1000000000"); },
         "The value of the MRP of line 2 (Item 1) is more than the largest", 1, ColMrp},
        {"negative quantity", [](Voucher& v) { v.lines[1].set(ColQtyIn, "-4"); },
         "The value of the Qty+ of line 2 (Item 1) cannot be below zero.", 1, ColQtyIn},
        {"discount not a number", [](Voucher& v) { v.discount = "ten"; },
         "\"ten\" in the discount is not a number", -1, -1},
    };
    for (const Case& c : cases) {
        Voucher v = voucher(ReceiptNote, {line(1, "B1", 5, 0, 0, 10), line(1, "B1", 6, 0, 0, 10)});
        c.change(v);
        prompts->clear();
        const SaveOutcome o = store().save(v);
        EXPECT_FALSE(o.saved) << c.name;
        EXPECT_TRUE(o.refusal.message.startsWith(c.message)) << c.name << ": " << o.refusal.message.toStdString();
        if (c.line >= 0) {
            EXPECT_EQ(o.refusal.focus, StockFocus::GridCell) << c.name;
            EXPECT_EQ(o.refusal.line, c.line) << c.name;
            EXPECT_EQ(o.refusal.column, c.column) << c.name;
        }
        EXPECT_EQ(count("tblStockJournal"), 0) << c.name;
    }
    // a line without quantities is dropped, the rest is saved; cash without party is the general customer
    Voucher v = voucher(ReceiptNote, {line(1, "B1", 0, 0, 0, 10), line(1, "B1", 6, 0, 0, 10)}, 0, "Cash");
    ASSERT_TRUE(store().save(v).saved);
    EXPECT_EQ(rowsAsText("SELECT SlNo, QtyIN FROM tblStockJournalDetail"), QStringList{"1|6"});
    EXPECT_EQ(db::toInt(db.scalar("SELECT LedgerID FROM tblStockJournal")), 100);
    // the manufacturing date is asked for when the setting is on
    Voucher m = voucher(ReceiptNote, {line(1, "B1", 6, 0, 0, 10)});
    const SaveOutcome o = store(true).save(m);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.refusal.message, "Please Correct or remove this invalid Entry: the MfgDate of line 1 (Item 1) is empty.");
    EXPECT_EQ(o.refusal.column, int(ColMfgDate));
    // grouped digits read as the bills read them; amounts to the paisa
    Voucher g = voucher(ReceiptNote, {line(1, "B1", 5, 0, 0, 10)});
    g.lines[0].set(ColQtyIn, "1,000");
    g.lines[0].set(ColPRate, "12.345678");
    ASSERT_TRUE(store().save(g).saved);
    EXPECT_EQ(rowsAsText("SELECT QtyIN, PRate FROM tblStockJournalDetail WHERE VchID = ?", {g.vchId}),
              QStringList{"1000|12.35"});
}

TEST_P(StockJournalStoreTest, DeleteRefusals)
{
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)});
    ASSERT_TRUE(store().save(v).saved);
    // a processed note stays
    db.exec("UPDATE tblStockJournal SET ProcessedToSales = 1");
    Voucher p = *store().load(v.vchId);
    EXPECT_TRUE(p.processed);
    EXPECT_FALSE(store().deleteEntry(p));
    EXPECT_EQ(prompts->last(), "This is a processed Entry. Cant Delete Now");
    db.exec("UPDATE tblStockJournal SET ProcessedToSales = 0");
    // without the delete right
    gLogin().gAccessLevel = QStringLiteral("ÜDELETEÜ");
    Voucher d = *store().load(v.vchId);
    EXPECT_FALSE(store().deleteEntry(d));
    EXPECT_EQ(prompts->last(), "User Permission denied for Deletion.");
    gLogin().gAccessLevel.clear();
    EXPECT_EQ(count("tblStockJournal"), 1);
    EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 45);
}

// A voucher that cannot be read: the store says why and shows nothing; a
// caller that takes no answer has it shown.
TEST_P(StockJournalStoreTest, UnreadableVoucherIsToldNotShown)
{
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)});
    ASSERT_TRUE(store().save(v).saved);
    db.exec("ALTER TABLE tblCharges RENAME TO tblChargesAway");
    prompts->clear();
    QString problem;
    EXPECT_FALSE(store().load(v.vchId, &problem).has_value());
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    // Without a place for the problem the store still shows nothing: its caller tells it.
    EXPECT_FALSE(store().load(v.vchId).has_value());
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->texts().join(" | ").toStdString();
    db.exec("ALTER TABLE tblChargesAway RENAME TO tblCharges");
}

TEST_P(StockJournalStoreTest, AVoucherChangedOrDeletedElsewhereIsNotOverwritten)
{
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)});
    ASSERT_TRUE(store().save(v).saved);
    Voucher mine = *store().load(v.vchId);
    Voucher theirs = *store().load(v.vchId);
    StockJournalCalc(32).typed(theirs, 0, ColQtyOut, "8");
    ASSERT_TRUE(store().save(theirs).saved);

    StockJournalCalc(32).typed(mine, 0, ColQtyOut, "2");
    SaveOutcome o = store().save(mine);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.refusal.message, "This voucher was changed or deleted at another computer. Reopen it to see its present state.");
    prompts->clear();
    EXPECT_FALSE(store().deleteEntry(mine));
    EXPECT_EQ(prompts->last(), "This voucher was changed or deleted at another computer. Reopen it to see its present state.");
    EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 42);

    ASSERT_TRUE(store().deleteEntry(theirs));
    o = store().save(theirs);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.refusal.message, "This voucher was changed or deleted at another computer. Reopen it to see its present state.");
    EXPECT_EQ(count("tblStockJournal"), 0);
    EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 50);
    // a voucher that did not load (no stamp) is never saved over the stored one
    Voucher again = voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)});
    ASSERT_TRUE(store().save(again).saved);
    again.stamp.clear();
    EXPECT_FALSE(store().save(again).saved);
}

TEST_P(StockJournalStoreTest, AFailingStockPostingStoresNothing)
{
    // the second stock-ledger row of a save fails
    if (isPg()) {
        db.exec("CREATE FUNCTION vk_fail_stock() RETURNS trigger AS $$ BEGIN "
                "IF (SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Receipt Note') >= 1 THEN "
                "RAISE EXCEPTION 'injected stock failure'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        db.exec("CREATE TRIGGER vk_fail_stock BEFORE INSERT ON tblStockHistory FOR EACH ROW "
                "EXECUTE FUNCTION vk_fail_stock()");
    } else {
        db.exec("CREATE TRIGGER vk_fail_stock BEFORE INSERT ON tblStockHistory "
                "WHEN (SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Receipt Note') >= 1 "
                "BEGIN SELECT RAISE(ABORT, 'injected stock failure'); END");
    }
    Voucher v = voucher(ReceiptNote, {line(1, "B1", 5, 0, 0, 10), line(2, "C1", 6, 0, 0, 10)});
    if (isPg()) v.lines.push_back(line(2, "C2", 1, 0, 0, 10));   // one multi-row statement: fail on its rows
    const SaveOutcome o = store().save(v);
    EXPECT_FALSE(o.saved);
    // the posting tells the database's error itself; the refusal then carries no text of its own
    const QString told = o.refusal.message.isEmpty() ? prompts->last() : o.refusal.message;
    EXPECT_TRUE(told.contains("injected stock failure")) << told.toStdString();
    for (const char* t : {"tblStockJournal", "tblStockJournalDetail", "tblStockHistory", "tblStock", "tblCharges"})
        EXPECT_EQ(count(t), 0) << t;
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT PRate FROM tblItemMaster WHERE ItemID = 1")), 1);
}

TEST_P(StockJournalStoreTest, NumbersFollowTheKindsHighestNumericNumber)
{
    db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType) VALUES (1, '7', 'Receipt Note'), "
            "(2, 'R-99', 'Receipt Note'), (3, '12', 'Delivery Note'), (4, ' 8 ', 'Receipt Note'), "
            "(5, '1e5', 'Receipt Note'), (6, '', 'Receipt Note')");
    EXPECT_EQ(store().nextVchNo("Receipt Note"), "9");
    EXPECT_EQ(store().nextVchNo("Delivery Note"), "13");
    EXPECT_EQ(store().nextVchNo("Sales Return"), "1");
    EXPECT_EQ(store().nextVchId(), 7);
    addBatch(1, 1, "B1", 50);
    Voucher v = voucher(ReceiptNote, {line(1, "B1", 5, 0, 0, 10)});
    v.vchNo = "3";   // proposed when the window opened; taken since
    ASSERT_TRUE(store().save(v).saved);
    EXPECT_EQ(v.vchNo, "9");
    EXPECT_EQ(v.vchId, 7);
}

TEST_P(StockJournalStoreTest, ChargesAndHeaderRoundTrip)
{
    addBatch(1, 1, "B1", 50);
    // The bill the goods came back from.
    db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, BillAmt, Cancelled) "
            "VALUES (77, 'S/77', 77, ?, 'Sales', 200, 1500, 0)",
            {QDate(2025, 3, 2)});
    db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Batch, iTaxableAmt, CGSTTaxPer, SGSTTaxPer) "
            "VALUES (1, 77, 1, 5, 'B1', 50, 6, 6)");
    Voucher v = voucher(SalesReturn, {line(1, "B1", 5, 0, 0, 10)});
    v.charges = {{"Freight", "+", "25", "by lorry"}, {"", "", "", ""}, {"Rebate", "-", "5", ""}};
    v.otherExp = "25";
    v.discount = "5";
    v.narration = "returned 'damaged'";
    v.retInvNo = "S/77";
    v.retInvDate = QDate(2025, 3, 2);
    v.retInvValue = "1500";
    v.taxType = "GSTR1 B2CS";
    v.partyGstin = "32AAAAA";
    v.returnMode = 1;
    StockJournalCalc(32).CalculateAmount(v);
    ASSERT_TRUE(store().save(v).saved);
    const Voucher l = *store().load(v.vchId);
    EXPECT_EQ(l.charges.size(), 2u);
    EXPECT_EQ(l.narration, v.narration);
    EXPECT_EQ(l.retInvNo, "S/77");
    EXPECT_EQ(l.retInvDate, QDate(2025, 3, 2));
    EXPECT_EQ(l.retInvValue, "1500");
    EXPECT_EQ(l.returnMode, 1);
    // The save puts a GST voucher in the section of what it is: a party with a GSTIN.
    EXPECT_EQ(l.taxType, "GSTR1 B2B");
    EXPECT_EQ(l.partyGstin, "32AAAAA");
    EXPECT_DOUBLE_EQ(l.amount, v.amount);
    EXPECT_EQ(l.lines[0].at(ColQtyIn), "5");
    EXPECT_EQ(l.lines[0].at(ColCgstAmt), "3.00");
    // a non-saleable return is out of the quantity on hand and waits for a purchase return
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 50);
    EXPECT_EQ(db::toInt(db.scalar("SELECT WaitingForPurchaseReturn FROM tblStockJournalDetail")), 1);
    // a line's tax amount holds its whole tax, its percent the sum
    EXPECT_EQ(rowsAsText("SELECT TaxPer, TaxAmount FROM tblStockJournalDetail"), QStringList{"12|6"});
}

TEST_P(StockJournalStoreTest, UpkeepAddsTheSourceColumnsToOlderDatabases)
{
    const QString app = dbName;
    schema::databaseupdation(db, app);
    ASSERT_TRUE(schema::updateInfoDone(app));
    db.exec("ALTER TABLE tblStockJournalDetail DROP COLUMN SourceVchID");
    db.exec("ALTER TABLE tblStockJournalDetail DROP COLUMN SourceSlNo");
    ASSERT_FALSE(db.dialect().columnExists(db, "tblStockJournalDetail", "SourceVchID"));
    schema::databaseupdation(db, app);   // the marker is set: only the short stage runs
    EXPECT_TRUE(db.dialect().columnExists(db, "tblStockJournalDetail", "SourceVchID"));
    EXPECT_TRUE(db.dialect().columnExists(db, "tblStockJournalDetail", "SourceSlNo"));
}

// A return note is put in the GSTR-1 section of the voucher as saved, by the
// dated limit of the sales bills: above 1,00,000 from 1 August 2024, above
// 2,50,000 before, inter-state and without a GSTIN.
TEST_P(StockJournalStoreTest, ReturnNotesTakeTheDatedB2clLimit)
{
    addBatch(1, 1, "B1", 50);
    addParty(210, "KA MEDICALS", "CUSTOMER", 29);
    const ItemTaxTable rates = itemTaxRates(db, {1});
    struct Case { const char* name; QDate date; int state; QString gstin; double qty; QString section; };
    // 1500 a unit with 12 % GST: 100 units 1,68,000.00, 200 units 3,36,000.00.
    const Case cases[] = {
        {"April 2025, inter-state", QDate(2025, 4, 15), 29, "", 100, "GSTR1 B2CL"},
        {"the first day of the lower limit", QDate(2024, 8, 1), 29, "", 100, "GSTR1 B2CL"},
        {"the day before", QDate(2024, 7, 31), 29, "", 100, "GSTR1 B2CS"},
        {"before, above the old limit", QDate(2024, 7, 31), 29, "", 200, "GSTR1 B2CL"},
        {"within the state", QDate(2025, 4, 15), 32, "", 100, "GSTR1 B2CS"},
        {"a registered party", QDate(2025, 4, 15), 29, "29AAACR5055K1Z5", 100, "GSTR1 B2B"},
        {"a party shown as 0", QDate(2025, 4, 15), 29, "0", 100, "GSTR1 B2CL"},
    };
    const StockJournalCalc calc(32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // As the user enters it: the item chosen on an empty line (the section
        // is set while the voucher is still empty), then the quantity typed.
        Voucher v = voucher(SalesReturn, {line(1, "B1", 0, 0, 0, 1500)}, 210);
        v.vchDate = c.date;
        v.stateId = c.state;
        v.partyGstin = c.gstin;
        calc.ChangeTaxPercentages(v, 0, rates);
        EXPECT_EQ(v.taxType, c.gstin.size() >= 5 ? "GSTR1 B2B" : "GSTR1 B2CS");
        calc.typed(v, 0, ColQtyIn, QString::number(c.qty));
        ASSERT_TRUE(store().save(v).saved) << prompts->last().toStdString();
        EXPECT_DOUBLE_EQ(v.amount, c.qty * 1680);
        EXPECT_EQ(db::toText(db.scalar("SELECT GSTType FROM tblStockJournal WHERE VchID = ?", {v.vchId})), c.section);
        EXPECT_EQ(store().load(v.vchId)->taxType, c.section);
    }
    // Another tax mode keeps the chosen type.
    Voucher vat = voucher(SalesReturn, {line(1, "B1", 100, 0, 0, 1500)}, 210);
    vat.taxMode = TaxVAT;
    vat.stateId = 29;
    vat.taxType = "NONE";
    ASSERT_TRUE(store().save(vat).saved);
    EXPECT_EQ(store().load(vat.vchId)->taxType, "NONE");
}

// A stored voucher changed on screen prints only what its save would accept:
// each change the save refuses (a credit a bill draws on made smaller or
// cash, a billed delivery note's goods, a sales return whose goods went back
// to the supplier, a purchase return given goods another one took, a return
// given the number another holds, a voucher changed at another computer
// meanwhile) is
// refused for the print with the save's own message, and nothing is
// written. The same voucher unchanged, or changed within what the save
// accepts, prints.
TEST_P(StockJournalStoreTest, AChangeTheSaveRefusesIsRefusedForPrint)
{
    addParty(201, "RAM");
    addBatch(1, 1, "B1", 50);
    addBatch(2, 2, "C1", 50);
    const StockJournalCalc calc(32);
    auto stored = [&](Voucher v, const QString& no) {
        v.vchNo = no;
        const SaveOutcome o = store().save(v);
        EXPECT_TRUE(o.saved) << o.refusal.message.toStdString();
        return v.vchId;
    };
    // A credit return of 56.00 that sales bill SK/7 draws 30.00 of.
    const qint64 drawn = stored(voucher(SalesReturn, {line(1, "B1", 5, 0, 0, 10)}), "1");
    db.exec("INSERT INTO tblSales (InvId, InvNo, VchType, LedgerId) VALUES (7, 'SK/7', 'Sales', 200)");
    db.exec("INSERT INTO tblSalesCreditNote (InvId, SlNo, NoteKind, NoteId, Amount) VALUES (7, 1, 'Sales Return', ?, 30)",
            {drawn});
    // A delivery note billed by sales bill SK/8.
    const qint64 billed = stored(voucher(DeliveryNote, {line(1, "B1", 0, 5, 0, 10)}), "1");
    db.exec("UPDATE tblStockJournal SET ProcessedToSales = 1 WHERE VchID = ?", {billed});
    db.exec("INSERT INTO tblSales (InvId, InvNo, VchType, LedgerId, NoteIDS) VALUES (8, 'SK/8', 'Sales', 200, ?)",
            {QString::number(billed)});
    // A non-saleable return whose second line went back to the supplier.
    Voucher nonSaleable = voucher(SalesReturn, {line(1, "B1", 4, 0, 0, 10), line(2, "C1", 2, 0, 0, 5)});
    nonSaleable.returnMode = 1;
    const qint64 sent = stored(nonSaleable, "2");
    const std::vector<JournalLine> waiting = waitingReturnLines(db, {}, calc);
    ASSERT_EQ(waiting.size(), 2u);
    const qint64 toSupplier = stored(voucher(PurchaseReturn, {waiting[1]}, 300), "1");
    ASSERT_GT(stored(voucher(PurchaseReturn, {waiting[0]}, 300), "2"), 0);
    // A delivery note another computer saved again since it was opened here.
    const qint64 other = stored(voucher(DeliveryNote, {line(2, "C1", 0, 3, 0, 5)}), "2");
    const Voucher openedHere = *store().load(other);
    Voucher theirs = *store().load(other);
    calc.typed(theirs, 0, ColQtyOut, "4");
    ASSERT_TRUE(store().save(theirs).saved);

    const QString held = "This credit note is set against sales bill SK/7 (30.00): it cannot be made smaller than that "
                         "or given to another party. Nothing was saved.";
    const struct Case {
        const char* what;
        qint64 id;
        std::function<void(Voucher&)> change;
        QString refusal;   // empty: the save and the print take it
    } cases[] = {
        {"drawn-on return made smaller", drawn, [&](Voucher& v) { calc.typed(v, 0, ColQtyIn, "1"); }, held},
        {"drawn-on return made cash", drawn, [](Voucher& v) { v.mop = "Cash"; }, held},
        {"drawn-on return given to another party", drawn, [](Voucher& v) { v.ledgerId = 201; }, held},
        {"billed delivery note with another quantity", billed, [&](Voucher& v) { calc.typed(v, 0, ColQtyOut, "3"); },
         "This Delivery Note (No 1) is billed in Sales Bill No SK/8. Its items, batches and quantities cannot be "
         "changed now."},
        {"return gone back to the supplier, a line dropped", sent,
         [](Voucher& v) { v.lines.erase(v.lines.begin()); },
         "This Sales Return (No 2) has lines already returned to the supplier by Purchase Return No 1, 2. It cannot "
         "be changed now; delete that purchase return first."},
        {"purchase return given a line another one took", toSupplier,
         [&](Voucher& v) { v.lines.push_back(waiting[0]); },
         "The returned stock of line 2 (" + waiting[0].at(ColItem) + ") is no longer waiting for a purchase return (another "
         "voucher took it). Please fill the returns again."},
        {"purchase return with another narration", toSupplier, [](Voucher& v) { v.narration = "expired"; }, {}},
        {"return given the number another return holds", drawn, [](Voucher& v) { v.vchNo = "2"; },
         "Sales Return No 2 is stored already. Please give this Sales Return another number."},
        {"purchase return given a free number", toSupplier, [](Voucher& v) { v.vchNo = "5"; }, {}},
        {"delivery note changed at another computer", other, [&](Voucher& v) {
             v = openedHere;
             calc.typed(v, 0, ColQtyOut, "2");
         },
         "This voucher was changed or deleted at another computer. Reopen it to see its present state."},
        {"drawn-on return still crediting what the bill took", drawn,
         [&](Voucher& v) { calc.typed(v, 0, ColQtyIn, "3"); }, {}},
        {"billed delivery note with another narration", billed, [](Voucher& v) { v.narration = "by van"; }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList before = snapshot();
        Voucher changed = *store().load(c.id);
        c.change(changed);
        Voucher printed = changed;
        const SaveOutcome print = store().checkForPrint(printed, true);
        EXPECT_FALSE(print.saved);
        EXPECT_EQ(print.refusal.message, c.refusal);
        EXPECT_EQ(snapshot(), before) << "a print writes nothing";
        Voucher saved = changed;
        const SaveOutcome save = store().save(saved);
        EXPECT_EQ(save.saved, c.refusal.isEmpty());
        EXPECT_EQ(save.refusal.message, c.refusal) << "the print refuses what the save refuses";
        if (!save.saved) {
            EXPECT_EQ(snapshot(), before);
        }
    }
    // Unchanged on screen, the stored voucher prints what the books hold,
    // even where its save would now be refused.
    for (qint64 id : {sent, drawn}) {
        Voucher shown = *store().load(id);
        EXPECT_TRUE(store().checkForPrint(shown, false).refusal.message.isEmpty()) << id;
    }
}

// A stored receipt note saved again with its batch's text corrected: the
// batch row takes the new text and keeps its identity. Where the item already
// holds a batch of the new text, or another voucher moved the batch too, the
// rows stay apart. No two batch rows ever share an identity.
TEST_P(StockJournalStoreTest, ACorrectedBatchTextKeepsTheBatchsIdentity)
{
    addBatch(1, 1, "B1", 50);
    struct Case {
        const char* name;
        QString from, to;
        bool movedElsewhere, kept;
    };
    const Case cases[] = {
        {"a new text", "N1", "N1X", false, true},
        {"the text of a batch the item holds", "N2", "B1", false, false},
        {"a batch another receipt note moved too", "N3", "N3X", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Voucher v = voucher(ReceiptNote, {line(1, c.from, 10, 0, 0, 100)});
        ASSERT_TRUE(store().save(v).saved) << prompts->last().toStdString();
        if (c.movedElsewhere) {
            Voucher other = voucher(ReceiptNote, {line(1, c.from, 5, 0, 0, 100)});
            ASSERT_TRUE(store().save(other).saved) << prompts->last().toStdString();
        }
        const QString guid =
            db::toText(db.scalar("SELECT RowGuid FROM tblStock WHERE ItemID = 1 AND Batch = ?", {c.from}));
        ASSERT_FALSE(guid.isEmpty());
        const double before = batchQty(1, c.to);

        auto reopened = store().load(v.vchId);
        ASSERT_TRUE(reopened.has_value());
        reopened->lines[0].set(ColBatch, c.to);
        ASSERT_TRUE(store().save(*reopened).saved) << prompts->last().toStdString();

        EXPECT_EQ(db::toText(db.scalar("SELECT Batch FROM tblStock WHERE RowGuid = ?", {guid})),
                  c.kept ? c.to : c.from);
        EXPECT_DOUBLE_EQ(batchQty(1, c.to), before + 10);
        EXPECT_DOUBLE_EQ(qoh(1, c.to), before + 10);
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock WHERE ItemID = 1 AND Batch = ?", {c.from})),
                  c.kept ? 0 : 1);
        if (!c.kept) {
            EXPECT_DOUBLE_EQ(batchQty(1, c.from), c.movedElsewhere ? 5 : 0);
        }
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) - COUNT(DISTINCT RowGuid) FROM tblStock")), 0);
        EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock WHERE RowGuid IS NULL")), 0);
    }
}
