// Opening stock: checks, save, re-save, delete and their stock postings.
#include "StockFixture.h"

#include "stock/OpeningStock.h"

#include <functional>

using namespace stock;

// Saves, reopens, changes and deletes opening vouchers through the store, then reads the journal,
// the stock history and the batch rows to see that they agree. Each call of ostore() makes a new
// store, so nothing passes between steps except the database and the voucher itself. A save writes
// the voucher's id and final number back into it, and later loads and deletes rely on that id.
// Tests of refusals and failures compare a snapshot of the database taken before with one taken
// after.
class OpeningStockTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        if (IsSkipped()) return;
        // The codes sort the other way round from the ids, so a list ordered by code (A2, B1) can
        // be told from one ordered by id.
        addItem(1, "B1");
        addItem(2, "A2");
    }
    // Cells hold text, as in the grid. The other rates follow from the purchase rate: 10 gives a
    // PTR of 11, a sales rate of 15 and an MRP of 20.
    static OpeningLine oline(qint64 item, const QString& batch, double qty, double prate = 10)
    {
        OpeningLine l;
        l.itemId = item;
        l.set(OColItem, "Item " + QString::number(item));
        l.set(OColBatch, batch);
        l.set(OColExpiry, "30/Jun/27");
        l.set(OColRack, "R1");
        l.set(OColPack, "1");
        l.set(OColSRInc, "NO");
        l.set(OColPRate, plainNumber(prate));
        l.set(OColPtr, plainNumber(prate * 1.1));
        l.set(OColSRate, plainNumber(prate * 1.5));
        l.set(OColMrp, plainNumber(prate * 2));
        // The quantity goes in through the typing function, unlike the plain cells above. With a
        // pack of 1, the quantity in packs and the quantity in units are the same figure.
        openingTyped(l, OColQty, plainNumber(qty), "#0.00");
        return l;
    }
    // No id is set here; the save fills in vchId. The lines are taken by value and moved in, so
    // the caller's list is not shared with the voucher.
    OpeningVoucher ovoucher(std::vector<OpeningLine> lines)
    {
        OpeningVoucher v;
        v.vchNo = "1";
        v.vchDate = QDate(2025, 4, 1);
        v.lines = std::move(lines);
        return v;
    }
    OpeningStockStore ostore() { return OpeningStockStore(db, false); }
    // Every batch's QOH equals the sum of its documents' movements, and the
    // batch row's count follows it.
    void expectStockConsistent()
    {
        // Returns the batches that disagree, so an empty result is the pass. COALESCE turns a
        // missing quantity or a batch with no history into 0, which means a batch whose rows were
        // all deleted must be back at 0. The margin of 0.000001 absorbs floating-point rounding in
        // the sums.
        const auto bad = rowsAsText(
            "SELECT s.ItemID, s.Batch, s.Qty, (SELECT COALESCE(SUM(h.QtyIN - h.QtyOut), 0) FROM tblStockHistory h "
            "WHERE h.ItemID = s.ItemID AND h.Batch = s.Batch) AS hq FROM tblStock s "
            "WHERE ABS(COALESCE(s.Qty, 0) - (SELECT COALESCE(SUM(h.QtyIN - h.QtyOut), 0) FROM tblStockHistory h "
            "WHERE h.ItemID = s.ItemID AND h.Batch = s.Batch)) > 0.000001");
        EXPECT_TRUE(bad.isEmpty()) << bad.join("; ").toStdString();
    }
};
VARNOK_DB_TEST(OpeningStockTest);

TEST_P(OpeningStockTest, NegativeLineIsStoredAsNegativeQtyInAndPostsOut)
{
    OpeningVoucher v = ovoucher({oline(1, "X1", 10), oline(2, "Y1", -3)});
    ASSERT_TRUE(ostore().save(v).saved) << prompts->last().toStdString();
    // The voucher line keeps its sign: -3 stays in QtyIN. The history below holds no negative
    // figure and shows the same movement as 3 in QtyOut.
    EXPECT_EQ(rowsAsText("SELECT ItemID, QtyIN, QtyOut, QtyPack FROM tblStockJournalDetail ORDER BY SlNo"),
              QStringList({"1|10|0|10", "2|-3|0|-3"}));
    EXPECT_EQ(rowsAsText("SELECT ItemID, Batch, QtyIN, QtyOut FROM tblStockHistory WHERE VchType = 'Opening Stock' "
                         "ORDER BY ItemID"),
              QStringList({"1|X1|10|0", "2|Y1|0|3"}));
    // Nothing was in stock before, so 0 - 3 leaves the batch below zero; the opening save accepts
    // that.
    EXPECT_DOUBLE_EQ(qoh(2, "Y1"), -3);
    EXPECT_DOUBLE_EQ(batchQty(1, "X1"), 10);
    EXPECT_EQ(rowsAsText("SELECT VchType, LedgerID, MOP, TaxType FROM tblStockJournal"),
              QStringList({"Opening Stock|0|CASH|VAT"}));
    // the batch and the item take the line's rates
    EXPECT_EQ(rowsAsText("SELECT Prate, PTR, SRate, MRP FROM tblStock WHERE ItemID = 1"), QStringList({"10|11|15|20"}));
    EXPECT_EQ(rowsAsText("SELECT PRate, SRate, Mrp FROM tblItemMaster WHERE ItemID = 1"), QStringList({"10|15|20"}));
    // The save posts to stock alone and adds no row to tblVoucher.
    EXPECT_EQ(count("tblVoucher"), 0);
    expectStockConsistent();
}

TEST_P(OpeningStockTest, RefusedVouchersChangeNothing)
{
    // Each change spoils one thing in an otherwise valid voucher of two lines, so the message can
    // only come from that change.
    struct Case { const char* name; std::function<void(OpeningVoucher&)> change; QString message; };
    const std::vector<Case> cases = {
        {"no line", [](OpeningVoucher& v) { v.lines.clear(); }, "Please enter items to save the voucher"},
        {"only lines without item", [](OpeningVoucher& v) { v.lines[0].itemId = 0; v.lines.resize(1); },
         "Please enter items to save the voucher"},
        {"blank batch", [](OpeningVoucher& v) { v.lines[1].set(OColBatch, "  "); },
         "Please Correct or remove this invalid Entry"},
        {"blank expiry", [](OpeningVoucher& v) { v.lines[0].set(OColExpiry, ""); },
         "Please Correct or remove this invalid Entry"},
        {"expiry not a date", [](OpeningVoucher& v) { v.lines[1].set(OColExpiry, "31/13/25"); },
         "The expiry date \"31/13/25\" of line 2 (Item 2) is not a date. Please correct it."},
        {"quantity not a number", [](OpeningVoucher& v) { v.lines[0].set(OColQty, "1x"); },
         "\"1x\" in the QtyInPack of line 1 (Item 1) is not a number. Please correct it."},
        {"no number", [](OpeningVoucher& v) { v.vchNo = " "; }, "Please enter the VoucherNumber"},
        {"pack not a number", [](OpeningVoucher& v) { v.lines[1].set(OColPack, "12abc"); },
         "\"12abc\" in the Pack of line 2 (Item 2) is not a number. Please correct it."},
        {"loose too large", [](OpeningVoucher& v) { v.lines[0].set(OColLoose, "1e308"); },
         "The value of the Loose of line 1 (Item 1) is more than the largest the program holds (99,99,999)."},
        {"sales-rate percent below zero", [](OpeningVoucher& v) { v.lines[0].set(OColSratePer, "-5"); },
         "The value of the S.Rate % of line 1 (Item 1) cannot be below zero."},
        {"sales-rate percent too large", [](OpeningVoucher& v) { v.lines[0].set(OColSratePer, "1e308"); },
         "The value of the S.Rate % of line 1 (Item 1) is more than the largest the program holds (1,000)."},
    };
    // One snapshot serves the whole loop, because no case may store anything. A case that did
    // would also make the ones after it fail.
    const QStringList before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, so that one case's change does not carry over to the next.
        OpeningVoucher v = ovoucher({oline(1, "X1", 10), oline(2, "Y1", 5)});
        c.change(v);
        prompts->clear();
        const SaveOutcome o = ostore().save(v);
        EXPECT_FALSE(o.saved);
        EXPECT_EQ(o.refusal.message, c.message);
        EXPECT_EQ(snapshot(), before);
    }
}

// Pack, Loose and S.Rate % are read as the other cells are: "1,000" is a
// thousand; a stored line whose pack shows the item's unit keeps it.
TEST_P(OpeningStockTest, PackLooseAndSalesRatePercentAreReadAsTyped)
{
    OpeningVoucher v = ovoucher({oline(1, "X1", 10)});
    v.lines[0].set(OColPack, "1,000");
    v.lines[0].set(OColLoose, "2,500");
    v.lines[0].set(OColSratePer, "12.5");
    ASSERT_TRUE(ostore().save(v).saved) << prompts->last().toStdString();
    // The separators are gone from the stored numbers: "1,000" is held as 1000 and "2,500" as
    // 2500.
    EXPECT_EQ(rowsAsText("SELECT Conversion, QtyLoose, SratePercent FROM tblStockJournalDetail"),
              QStringList{"1000|2500|12.5"});
    // With no stored conversion, the reopened line shows the item's unit in its pack cell. That
    // text is not a number, yet the save must take it, while a typed "12abc" is refused in the
    // test above.
    db.exec("UPDATE tblStockJournalDetail SET Conversion = NULL");
    db.exec("UPDATE tblItemMaster SET Unit = '10''S' WHERE ItemID = 1");
    OpeningVoucher r = *ostore().load(v.vchId);
    EXPECT_EQ(r.lines[0].at(OColPack), "10'S");
    ASSERT_TRUE(ostore().save(r).saved) << prompts->last().toStdString();
}

TEST_P(OpeningStockTest, ReopenedVoucherListsLinesByCodeWithBatchRatesAndResaveReplacesIt)
{
    // The two Y1 lines are identical on purpose: they must be stored and reloaded as two lines,
    // together 5 + 5 = 10, and not merged into one.
    OpeningVoucher v = ovoucher({oline(1, "X1", 4), oline(2, "Y1", 5), oline(2, "Y1", 5)});
    ASSERT_TRUE(ostore().save(v).saved);
    // the batch's rate changes after the save: the reopened voucher shows it
    db.exec("UPDATE tblStock SET Prate = 12.5 WHERE ItemID = 1");
    auto r = ostore().load(v.vchId);
    ASSERT_TRUE(r.has_value());
    ASSERT_EQ(r->lines.size(), 3u);
    EXPECT_EQ(r->lines[0].itemId, 2);   // A2 before B1
    EXPECT_EQ(r->lines[1].itemId, 2);   // both identical lines come back
    EXPECT_EQ(r->lines[2].itemId, 1);
    // The line was saved with a rate of 10, so 12.50 can only have been read from the batch row.
    EXPECT_EQ(r->lines[2].at(OColPRate), "12.50");
    EXPECT_DOUBLE_EQ(qoh(2, "Y1"), 10);

    // change a quantity, save again: stock as a single save of the final voucher
    openingTyped(r->lines[0], OColQty, "7", "#0.00");
    ASSERT_TRUE(ostore().save(*r).saved) << prompts->last().toStdString();
    // One Y1 line went from 5 to 7 and the other stayed, so the stock is 7 + 5 = 12. Were the
    // first posting not taken back, it would be 10 + 12 = 22.
    EXPECT_DOUBLE_EQ(qoh(2, "Y1"), 12);
    EXPECT_DOUBLE_EQ(batchQty(2, "Y1"), 12);
    EXPECT_DOUBLE_EQ(qoh(1, "X1"), 4);
    // The second save replaces the voucher under its own id instead of adding another.
    EXPECT_EQ(count("tblStockJournal"), 1);
    expectStockConsistent();

    // the date cannot move before the saved date
    OpeningVoucher w = *ostore().load(v.vchId);
    // The load fills in savedDate, the date the voucher was stored under. One day earlier is the
    // nearest date that must be refused.
    w.vchDate = w.savedDate.addDays(-1);
    prompts->clear();
    const SaveOutcome o = ostore().save(w);
    EXPECT_FALSE(o.saved);
    EXPECT_TRUE(o.refusal.message.contains("cannot be moved before"));

    // delete: everything as before the first save
    w = *ostore().load(v.vchId);
    // The voucher was loaded again just before, since the copy used for the refused save still
    // carries the changed date.
    ASSERT_TRUE(ostore().deleteEntry(w));
    EXPECT_EQ(count("tblStockJournal"), 0);
    EXPECT_EQ(count("tblStockJournalDetail"), 0);
    EXPECT_EQ(count("tblStockHistory"), 0);
    EXPECT_DOUBLE_EQ(batchQty(2, "Y1"), 0);
    expectStockConsistent();
}

TEST_P(OpeningStockTest, ResaveRemovesOlderOpeningRowsOfItsReferenceOnly)
{
    OpeningVoucher v = ovoucher({oline(1, "X1", 4)});
    ASSERT_TRUE(ostore().save(v).saved);
    // older data: the history rows carry the kind "Opening"; another kind shares the reference
    db.exec("UPDATE tblStockHistory SET VchType = 'Opening' WHERE RefId = ?", {v.vchId});
    // This row has the voucher's RefId but another kind, so a re-save that cleared history by
    // reference alone would delete it.
    db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
            "FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (500, ?, 'Receipt Note', ?, 2, 'Z', 2, 0, 0, 0, 0)",
            {QDate(2025, 1, 1), v.vchId});
    OpeningVoucher r = *ostore().load(v.vchId);
    openingTyped(r.lines[0], OColQty, "6", "#0.00");
    ASSERT_TRUE(ostore().save(r).saved) << prompts->last().toStdString();
    // The old "Opening" row of 4 is gone and the new one holds 6. Had it been left beside the new
    // row, the batch would count 4 + 6 = 10.
    EXPECT_EQ(rowsAsText("SELECT VchType, ItemID, QtyIN FROM tblStockHistory ORDER BY VchType"),
              QStringList({"Opening Stock|1|6", "Receipt Note|2|2"}));
    EXPECT_DOUBLE_EQ(batchQty(1, "X1"), 6);
}

TEST_P(OpeningStockTest, DeleteNeedsTheRightAndAStoredVoucher)
{
    OpeningVoucher v = ovoucher({oline(1, "X1", 4)});
    ASSERT_TRUE(ostore().save(v).saved);
    const QStringList before = snapshot();
    // A right named in this string is taken away, not granted: the delete is refused while the
    // entry stands.
    gLogin().gAccessLevel = "ÜDELETEÜ";
    EXPECT_FALSE(ostore().deleteEntry(v));
    EXPECT_EQ(prompts->last(), "User Permission denied for Deletion.");
    EXPECT_EQ(snapshot(), before);
    // With the right restored, the next refusal can only come from the voucher not being stored.
    gLogin().gAccessLevel.clear();
    OpeningVoucher gone = v;
    gone.vchId = v.vchId + 40;
    EXPECT_FALSE(ostore().deleteEntry(gone));
    EXPECT_EQ(snapshot(), before);
}

TEST_P(OpeningStockTest, FailingPostingRollsTheWholeSaveBack)
{
    OpeningVoucher v = ovoucher({oline(1, "X1", 4)});
    ASSERT_TRUE(ostore().save(v).saved);
    // Taken after the first save, so the rollback has to bring back the stored voucher with its
    // quantity of 4, not an empty database.
    const QStringList before = snapshot();
    OpeningVoucher r = *ostore().load(v.vchId);
    openingTyped(r.lines[0], OColQty, "9", "#0.00");
    // the stock ledger refuses every new row
    if (db.engine() == db::Engine::SQLite)
        db.exec("CREATE TRIGGER trBlock BEFORE INSERT ON tblStockHistory BEGIN SELECT RAISE(ABORT, 'blocked'); END");
    else {
        // A PostgreSQL trigger runs a function, which must exist before the trigger is created;
        // SQLite takes the body in the trigger itself.
        db.exec("CREATE FUNCTION fnBlock() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'blocked'; END $$ LANGUAGE plpgsql");
        db.exec("CREATE TRIGGER trBlock BEFORE INSERT ON tblStockHistory FOR EACH ROW EXECUTE FUNCTION fnBlock()");
    }
    // Whatever the save had written or removed before the refused insert must be undone with it,
    // including the old posting it was replacing.
    EXPECT_FALSE(ostore().save(r).saved);
    EXPECT_EQ(snapshot(), before);
}

// Two stations open Opening Stock at the same time: both windows propose the
// same number, and each save takes its number inside its own lock, so the
// second saved voucher takes the next number instead of the first one's.
TEST_P(OpeningStockTest, TwoStationsOpeningTogetherNeverStoreOneNumberTwice)
{
    // A second connection to the same database gives the other station its own transactions.
    db::Database other = server->open(dbName);
    OpeningStockStore here(db, false), there(other, false);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        OpeningVoucher a = ovoucher({oline(1, "X" + QString::number(round), 1)});
        OpeningVoucher b = ovoucher({oline(2, "Y" + QString::number(round), 1)});
        // Both numbers are asked for before either voucher is saved, which is what makes them
        // equal.
        a.vchNo = here.nextVchNo("Opening Stock");
        b.vchNo = there.nextVchNo("Opening Stock");
        ASSERT_EQ(a.vchNo, b.vchNo);
        ASSERT_TRUE(there.save(b).saved) << b.vchNo.toStdString();
        ASSERT_TRUE(here.save(a).saved) << a.vchNo.toStdString();
        // The save may change the number and writes the final one back. If both propose 3, b is
        // stored as 3 and a, saved second, as 4.
        EXPECT_EQ(a.vchNo.toInt(), b.vchNo.toInt() + 1);
    }
    EXPECT_EQ(rowsAsText("SELECT VchNo FROM tblStockJournal WHERE VchType = 'Opening Stock' GROUP BY VchNo "
                         "HAVING COUNT(*) > 1"),
              QStringList{});
    // Three rounds of two vouchers each.
    EXPECT_EQ(count("tblStockJournal"), 6);
    // A number typed by hand that no voucher holds is kept.
    OpeningVoucher c = ovoucher({oline(1, "Z1", 1)});
    c.vchNo = "50";
    ASSERT_TRUE(here.save(c).saved);
    EXPECT_EQ(c.vchNo, "50");
    other.close();
}

// Figures typed or pasted into the opening stock: read as the bills read
// them, refused by name, nothing stored.
TEST_P(OpeningStockTest, FiguresAreReadByTheDocumentsRule)
{
    // The stored figure is read only for cases with an empty message; refused cases carry 0 as a
    // filler.
    struct Case { int col; QString text; QString message; double stored; };
    // Rates are rounded to two decimals, so 12.345678 is stored as 12.35, while quantities keep
    // their decimals down to 0.000001. The text "inf" is refused as not a number, although Qt's
    // own conversion would accept it.
    const std::vector<Case> cases = {
        {OColQty, "1,000", "", 1000},
        {OColQty, "-5", "", -5},
        {OColPRate, "12.345678", "", 12.35},
        {OColQty, "1.234567", "", 1.234567},   // kept as typed, whatever the quantity format shows
        {OColQty, "0.0000001", "The value of the QtyInPack of line 1 (Item 1) is smaller than the smallest quantity the program holds (0.000001).", 0},
        {OColQty, "1e308", "The value of the QtyInPack of line 1 (Item 1) is more than the largest the program holds (99,99,999).", 0},
        {OColMrp, "1000000000", "The value of the MRP of line 1 (Item 1) is more than the largest the program holds (99,99,99,999.99).", 0},
        {OColPRate, "inf", "\"inf\" in the PRate of line 1 (Item 1) is not a number. Please correct it.", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Taken inside the loop, because accepted cases store vouchers and the database grows from
        // case to case.
        const QStringList before = snapshot();
        OpeningVoucher v = ovoucher({oline(1, "X1", 10)});
        // Earlier accepted cases have used up numbers, so each voucher asks for the next one.
        v.vchNo = ostore().nextVchNo("Opening Stock");
        openingTyped(v.lines[0], c.col, c.text, "#0.00");
        const SaveOutcome o = ostore().save(v);
        if (!c.message.isEmpty()) {
            EXPECT_FALSE(o.saved);
            EXPECT_EQ(o.refusal.message, c.message);
            // The refusal counts lines from 0 while its text counts from 1. The line and the
            // column together identify the cell at fault.
            EXPECT_EQ(o.refusal.line, 0);
            EXPECT_EQ(o.refusal.column, c.col);
            EXPECT_EQ(snapshot(), before);
            continue;
        }
        ASSERT_TRUE(o.saved) << o.refusal.message.toStdString();
        // Only quantity and purchase rate occur among the accepted cases. An accepted case for
        // another column needs its own name here, or it would be compared with PRate.
        const char* column = c.col == OColQty ? "QtyIN" : "PRate";
        // Filtered by voucher id, since the lines of earlier accepted cases are still in the
        // table.
        EXPECT_DOUBLE_EQ(db::toDouble(db.scalar(QString("SELECT %1 FROM tblStockJournalDetail WHERE VchID = ?").arg(column),
                                                {v.vchId})),
                         c.stored);
    }
}
