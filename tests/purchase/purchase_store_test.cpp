// Saving, re-saving, deleting and loading purchase bills on both engines: the
// rows, the stock and the books a save writes, the checks before it, the
// purchase order's balances, and a failure in the middle of a save.

#include "support/DbDatesTest.h"
#include "PurchaseFixture.h"

#include "core/db/Dialect.h"
#include "purchase/PurchasePosting.h"
#include "stock/StockFixture.h"

using namespace purchase;

class PurchaseStoreTest : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (IsSkipped()) return;
        addItem(1, "PARA");
        addItem(2, "CROC");
        addSupplier(5001, "SUPA", "32ABCDE1234F1Z5", 32);
    }
    // Rows of the bill's own tables and postings, without the surrogate ids.
    QStringList snapshot(qint64 invId)
    {
        QStringList out;
        // Binds the bill's id to the single placeholder of each query and appends the rows as
        // text, so two snapshots can be compared line by line.
        auto dump = [&](const QString& sql) { out << rowsAsText(sql, {invId}); };
        // The header comes first, so it is element 0 of the snapshot; the test comparing a
        // re-saved bill with a fresh one skips that element by its index.
        dump("SELECT InvNo, InvDate, MOP, Party, LedgerId, Discount, Tax, TaxType, BillAmount, "
             "OrderInvNo, StockDate, GSTType, StateID, CGSTTotal, SGSTTotal, IGSTTotal, PARTYGSTIN "
             "FROM tblPurchase WHERE InvId = ?");
        dump("SELECT SlNo, ItemId, Qty, Free, Batch, MfgDate, Expiry, Prate, PTR, Srate, MRP, TaxPer, "
             "TaxAmount, Amount, Conversion, DisPer, Discount, CGSTTaxAmt, SGSTTaxAmt, itaxableamt, icessAmt "
             "FROM tblPurchaseItem WHERE InvID = ? ORDER BY SlNo");
        dump("SELECT VchDate, VchType, ItemID, Batch, Expiry, QtyIN, FreeQtyIn, PvalueIN, SValueIN, "
             "MrpValueIN FROM tblStockHistory WHERE RefId = ? ORDER BY StockHisId");
        // Each posting is a pair of rows under one MainID. Sorting by AmountC within it puts the
        // debit row, with 0 there, ahead of its counter row.
        dump("SELECT TrType, TrDate, DrLID, CrLID, Narration, AmountD, AmountC, VchNo FROM tblVoucher "
             "WHERE RefNo = ? ORDER BY MainID, AmountC");
        return out;
    }
};

TEST_P(PurchaseStoreTest, SaveBringsStockInSetsRatesAndPostsTheBooks)
{
    // The line reads item, batch, quantity, free quantity, rate and the two halves of the tax: 10
    // bought and 2 free at 5.00, taxed 6 + 6 per cent.
    PurchaseBill b = bill({line(1, "B1", 10, 2, 5, 6, 6)});
    const SaveOutcome out = store().save(b);
    ASSERT_TRUE(out.saved) << prompts->last().toStdString();
    EXPECT_EQ(b.invId, 1);
    EXPECT_EQ(b.autoNumber, 1);

    const auto h = db.rows("SELECT QtyIN, FreeQtyIn, PvalueIN, VchType, RefId, VchDate FROM tblStockHistory");
    ASSERT_EQ(h.size(), 1u);
    // Free goods count as stock: 10 + 2 = 12 come in. They are valued at the purchase rate as
    // well, 12 x 5 = 60, although the supplier charges only 50.
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][0]), 12);
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][1]), 2);
    EXPECT_DOUBLE_EQ(db::toDouble(h[0][2]), 60);
    EXPECT_EQ(db::toText(h[0][3]), "Purchase");
    EXPECT_EQ(db::toDate(h[0][5]), QDate(2025, 4, 9));

    const auto item = db.rows("SELECT PtR, PRate, Mrp, SRate FROM tblItemMaster WHERE ItemID = 1");
    // The save carries the line's rates over to the item master. The purchase rate there was 1
    // before, as the test of a failed save shows.
    EXPECT_DOUBLE_EQ(db::toDouble(item[0][0]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(item[0][1]), 5);
    EXPECT_DOUBLE_EQ(db::toDouble(item[0][2]), 10);
    EXPECT_DOUBLE_EQ(db::toDouble(item[0][3]), 7.5);

    const auto p = db.rows("SELECT Tax, BillAmount, TaxType, GSTType, LedgerId FROM tblPurchase");
    // Tax falls on the 10 charged units only: 12 per cent of 50 is 6, and the bill comes to 56.
    EXPECT_DOUBLE_EQ(db::toDouble(p[0][0]), 6);
    EXPECT_DOUBLE_EQ(db::toDouble(p[0][1]), 56);
    EXPECT_EQ(db::toText(p[0][2]), "GST");
    EXPECT_EQ(db::toText(p[0][3]), "GSTR1 B2B");
    EXPECT_TRUE(prompts->texts().isEmpty());
    EXPECT_TRUE(logged("New Purchase with VoucherNo : SUP/0042  created"));
}

TEST_P(PurchaseStoreTest, PostingsByModeOfPaymentAndTax)
{
    // credited is the ledger the bill is owed to or paid from, taxLedger the one its tax is
    // debited to; 0 there means that no tax posting is expected.
    struct Case { const char* mop; double cgst; TaxMode mode; qint64 credited; qint64 taxLedger; };
    const Case cases[] = {
        {"Credit", 6, TaxMode::GST, 5001, 38},
        {"Cash", 6, TaxMode::GST, 3, 38},   // paid from CASH, where a cash return refunds
        {"Credit", 0, TaxMode::GST, 5001, 0},
        {"credit", 5, TaxMode::KGST, 5001, 39},
        {"Credit", 5, TaxMode::CST, 5001, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mop) + " " + taxModeText(c.mode).toStdString());
        // Only GST splits the tax into two halves, so the second rate is filled for that mode
        // alone; KGST and CST carry their whole rate in the first.
        PurchaseBill b = bill({line(1, "B1", 10, 0, 5, c.cgst, c.mode == TaxMode::GST ? c.cgst : 0)}, c.mop);
        b.taxMode = c.mode;
        ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
        // The filter keeps the debit row of each pair and leaves its counter row out, so one row
        // stands for one posting.
        const auto v = db.rows("SELECT DrLID, CrLID, AmountD, Narration FROM tblVoucher WHERE RefNo = ? "
                               "AND AmountD > 0 ORDER BY MainID",
                               {b.invId});
        // Stops here when the count is wrong, since the checks below index the second row whenever
        // tax is expected.
        ASSERT_EQ(v.size(), c.taxLedger ? 2u : 1u);
        EXPECT_EQ(db::toInt(v[0][0]), 2);
        EXPECT_EQ(db::toInt(v[0][1]), c.credited);
        // Goods and tax are posted apart: ledger 2 is debited with the bare 10 x 5 = 50, and the
        // tax goes to its own ledger against the same credited one.
        EXPECT_DOUBLE_EQ(db::toDouble(v[0][2]), 50);
        if (c.taxLedger) {
            EXPECT_EQ(db::toInt(v[1][0]), c.taxLedger);
            EXPECT_EQ(db::toInt(v[1][1]), c.credited);
            EXPECT_DOUBLE_EQ(db::toDouble(v[1][2]), b.taxAmount);
            EXPECT_EQ(db::toText(v[1][3]), "0");
        }
    }
}

// A cash bill stored while cash purchases were posted to BANK keeps those
// postings until it is saved again; the re-save moves them to CASH. The books
// balance throughout.
TEST_P(PurchaseStoreTest, StoredCashBillKeepsItsPostingsUntilSavedAgain)
{
    PurchaseBill b = bill({line(1, "B1", 10, 0, 5, 6, 6)}, "Cash");
    ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
    // Both rows of each pair name the cash ledger, one under CrLID and its counter row under
    // DrLID. Moving only one of them would leave a state no save has ever written.
    db.exec("UPDATE tblVoucher SET CrLID = 4 WHERE RefNo = ? AND CrLID = 3", {b.invId});
    db.exec("UPDATE tblVoucher SET DrLID = 4 WHERE RefNo = ? AND DrLID = 3", {b.invId});
    // Sums by DrLID are enough for a ledger's net, because the counter row names the credited
    // ledger there and carries the sum in AmountC. The first bill gives -56 on its ledger.
    auto net = [&](qint64 lid) {
        return db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher WHERE DrLID = ?",
                                      {lid}));
    };
    auto balanced = [&] {
        // A tolerance is needed because the amounts are summed as floating point numbers.
        return std::abs(db::toDouble(db.scalar("SELECT COALESCE(SUM(AmountD - AmountC), 0) FROM tblVoucher"))) < 1e-6;
    };
    auto amount = [&](const PurchaseBill& x) {
        return db::toDouble(db.scalar("SELECT BillAmount FROM tblPurchase WHERE InvId = ?", {x.invId}));
    };
    // Another bill saved meanwhile leaves the stored one alone.
    PurchaseBill other = bill({line(2, "C1", 1, 0, 5, 0, 0)}, "Cash");
    ASSERT_TRUE(store().save(other).saved) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(net(4), -amount(b));
    // The other bill, 1 x 5 without tax, goes to ledger 3 at once, while the 56 of the stored one
    // stay on ledger 4.
    EXPECT_DOUBLE_EQ(net(3), -amount(other));
    EXPECT_TRUE(balanced());

    auto again = store().load(b.invId);
    ASSERT_TRUE(again.has_value());
    ASSERT_TRUE(store().save(*again).saved) << prompts->last().toStdString();
    // The re-save drops the old postings and writes new ones: ledger 4 falls to 0, and ledger 3
    // carries 56 + 5 = 61 on the credit side.
    EXPECT_DOUBLE_EQ(net(4), 0);
    EXPECT_DOUBLE_EQ(net(3), -(amount(b) + amount(other)));
    EXPECT_TRUE(balanced());
}

TEST_P(PurchaseStoreTest, ChecksBeforeSaving)
{
    struct Case {
        const char* name;
        // Spoils one thing in a bill that would otherwise be saved, so the message can be traced
        // to that one change.
        std::function<void(PurchaseBill&)> change;
        const char* message;   // nullptr: saved
        int answer;            // answer to the question asked, when one is
        PurchaseFocus::Where focus;
        // -1 when the focus does not go to a grid cell.
        int column;
    };
    // The figures are set against a line of 10 at 5.00: an MRP of 4 lies below the rate and counts
    // as a loss, and a cash discount of 51 is one more than the bill of 50. Free goods only is the
    // one case that ends in a stored bill, because its question is answered with Yes.
    const Case cases[] = {
        {"free goods only", [](PurchaseBill& b) { b.lines[0].qty = 0; b.lines[0].free = 5; },
         "zerovalue voucher", ui::Yes, PurchaseFocus::NoFocus, -1},
        {"no quantity", [](PurchaseBill& b) { b.lines[0].qty = 0; },
         "Please Correct or remove this invalid Entry", 0, PurchaseFocus::GridCell, ColItemName},
        {"no batch", [](PurchaseBill& b) { b.lines[0].batch = " "; },
         "Please Correct or remove this invalid Entry", 0, PurchaseFocus::GridCell, ColItemName},
        {"loss refused", [](PurchaseBill& b) { b.lines[0].mrp = 4; },
         "The Item [ Item 1 ] seems to be billed on loss.\n Are you sure to proceed ", ui::No, PurchaseFocus::GridCell, ColPrate},
        {"no invoice number", [](PurchaseBill& b) { b.invNo = "  "; },
         "Please enter the Invoice Number", 0, PurchaseFocus::InvoiceNumber, -1},
        {"no mode of payment", [](PurchaseBill& b) { b.mop.clear(); },
         "Please Select the Mode of Payment ", 0, PurchaseFocus::ModeOfPayment, -1},
        {"expiry not a date", [](PurchaseBill& b) { b.lines[0].expiry = "31/Feb/27"; },
         "The expiry date \"31/Feb/27\" of line 1 (Item 1) is not a date. Please correct it.", 0,
         PurchaseFocus::GridCell, ColExpiry},
        {"manufacturing date not a date", [](PurchaseBill& b) { b.lines[0].mfgDate = "soon"; },
         "The manufacturing date \"soon\" of line 1 (Item 1) is not a date. Please correct it.", 0,
         PurchaseFocus::GridCell, ColMfgDate},
        {"only lines without item", [](PurchaseBill& b) { b.lines[0].itemId = 0; },
         "Please enter items to save the voucher", 0, PurchaseFocus::NoFocus, -1},
        {"cash discount above the bill", [](PurchaseBill& b) { b.cashDisc = 51; },
         "The cash discount is more than the bill. Please correct it.", 0, PurchaseFocus::NoFocus, -1},
        {"GSTIN typed wrong", [](PurchaseBill& b) { b.partyGstin = "URP00"; },
         "The GSTIN URP00 is not valid.", 0, PurchaseFocus::NoFocus, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts->clear();
        PurchaseBill b = bill({line(1, "B1", 10, 0, 5)});
        c.change(b);
        // An answer of 0 in the table means that a plain message is expected and no question is
        // prepared.
        if (c.answer) prompts->expect(c.message, c.answer);
        const SaveOutcome out = store().save(b);
        const bool saves = c.answer == ui::Yes;
        EXPECT_EQ(out.saved, saves);
        if (!saves) {
            EXPECT_TRUE(prompts->last().startsWith(c.message) || prompts->last().contains(c.message))
                << prompts->last().toStdString();
            EXPECT_EQ(out.refusal.focus, c.focus);
            EXPECT_EQ(out.refusal.column, c.column);
            // A refusal comes before anything is written, so the tables are as empty as at the
            // start of the case.
            EXPECT_EQ(count("tblPurchase"), 0);
            EXPECT_EQ(count("tblStockHistory"), 0);
            EXPECT_EQ(count("tblVoucher"), 0);
        }
        // Catches a question that was prepared but not asked, which the outcome of the save alone
        // would not reveal.
        prompts->verifyAllShown();
        // Clears what the case may have stored, so the next one can again count from 0 and meets
        // no earlier bill.
        db.exec("DELETE FROM tblPurchase");
        db.exec("DELETE FROM tblPurchaseItem");
        db.exec("DELETE FROM tblStockHistory");
        db.exec("DELETE FROM tblStock");
        db.exec("DELETE FROM tblVoucher");
    }

    // The manufacturing date is required only while the setting is on.
    gSettings().gBlnMfgDate = true;
    PurchaseBill b = bill({line(1, "B1", 10, 0, 5)});
    b.lines[0].mfgDate.clear();
    EXPECT_FALSE(store().save(b).saved);
    gSettings().gBlnMfgDate = false;
    // The same bill object that was just refused is saved here, so the refusal must not have
    // altered it in a way that blocks a second try.
    EXPECT_TRUE(store().save(b).saved);
    // An empty manufacturing date is stored as none, on the line and its batch.
    EXPECT_EQ(count("tblPurchaseItem"), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblPurchaseItem WHERE MfgDate IS NULL")), 1);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock WHERE MfgDate IS NOT NULL")), 0);
}

TEST_P(PurchaseStoreTest, SaveWithoutSupplierBooksTheGeneralSupplier)
{
    // Both an unset ledger and ledger 100 end up as 101, in the bill's header and as the credited
    // ledger of its postings, which must agree.
    for (qint64 tag : {0, 100}) {
        PurchaseBill b = bill({line(1, "B1", 1, 0, 5)});
        b.ledgerId = tag;
        b.party.clear();
        ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
        EXPECT_EQ(db::toInt(db.scalar("SELECT LedgerId FROM tblPurchase WHERE InvId = ?", {b.invId})), 101);
        EXPECT_EQ(db::toInt(db.scalar("SELECT CrLID FROM tblVoucher WHERE RefNo = ? AND AmountD > 0",
                                      {b.invId})),
                  101);
    }
}

// The stored GSTR section follows the corrected bill at its re-save; the same
// supplier's invoice number entered again is asked about first.
TEST_P(PurchaseStoreTest, ResaveRecomputesTheSectionAndRepeatedInvoiceNumbersAreAsked)
{
    PurchaseBill first = bill({line(1, "B1", 10, 0, 5)});
    // Without a GSTIN the bill falls under B2CS. The number entered further down moves it to B2B,
    // which shows that the section is worked out at each save and not carried over from the stored
    // row.
    first.partyGstin.clear();
    ASSERT_TRUE(store().save(first).saved);
    auto section = [&] { return db::toText(db.scalar("SELECT GSTType FROM tblPurchase WHERE InvId = ?", {first.invId})); };
    EXPECT_EQ(section(), "GSTR1 B2CS");
    std::optional<PurchaseBill> b = store().load(first.invId);
    ASSERT_TRUE(b);
    EXPECT_TRUE(b->editMode);
    b->partyGstin = "32AAACR5055K1ZG";
    ASSERT_TRUE(store().save(*b).saved) << prompts->last().toStdString();   // its own number asks nothing
    EXPECT_EQ(section(), "GSTR1 B2B");

    // The question names the bill by its running number, autoNumber, and not by its internal id.
    const QString question = "The invoice SUP/0042 of Supplier A is already stored as the purchase bill no. " +
                             QString::number(first.autoNumber) + " of 08-Apr-2025. Do you want to save this bill too?";
    // Answering No refuses the save and sends the user to the invoice number. The same bill, asked
    // about again and answered with Yes, is then stored as a second one.
    prompts->expect(question, ui::No);
    PurchaseBill again = bill({line(1, "B2", 1, 0, 5)});
    again.invNo = first.invNo;
    const SaveOutcome no = store().save(again);
    EXPECT_FALSE(no.saved);
    EXPECT_EQ(no.refusal.focus, PurchaseFocus::InvoiceNumber);
    EXPECT_EQ(count("tblPurchase"), 1);
    prompts->expect(question, ui::Yes);
    EXPECT_TRUE(store().save(again).saved);
    // Another supplier's invoice of that number asks nothing.
    addSupplier(5002, "SUPB", "", 32);
    PurchaseBill other = bill({line(1, "B3", 1, 0, 5)});
    other.invNo = first.invNo;
    other.ledgerId = 5002;
    other.party = "Supplier SUPB";
    other.partyGstin.clear();
    EXPECT_TRUE(store().save(other).saved);
    prompts->verifyAllShown();
    // The first bill, its repeat and the other supplier's bill; the one refused in between left
    // nothing behind.
    EXPECT_EQ(count("tblPurchase"), 3);
}

TEST_P(PurchaseStoreTest, ResaveReplacesTheBillAsAFreshSaveWould)
{
    addOrder(7, {{1, 20, 20}});
    PurchaseBill first = bill({line(1, "B1", 10, 2, 5, 6, 6), line(2, "C1", 3, 0, 40)});
    first.orderId = 7;
    ASSERT_TRUE(store().save(first).saved);
    PurchaseBill other = bill({line(2, "C2", 1, 0, 40)});
    // A bill that is not touched again; its rows are part of the counts below, so a re-save that
    // removed too much would show.
    other.invNo = "OTHER";
    ASSERT_TRUE(store().save(other).saved);
    // Only the 10 charged units draw on the order, not the 2 free ones: 20 - 10 = 10.
    EXPECT_EQ(balances(7), std::vector<double>{10});

    std::optional<PurchaseBill> b = store().load(first.invId);
    ASSERT_TRUE(b.has_value());
    ASSERT_EQ(b->lines.size(), 2u);
    b->lines[0].qty = 12;
    b->lines[1].batch = "C9";
    b->narration = "changed";
    // Counted just before the re-save. It has to replace rows one for one, so the totals stay the
    // same.
    const qint64 rows[] = {count("tblPurchaseItem"), count("tblStockHistory"), count("tblVoucher")};
    ASSERT_TRUE(store().save(*b).saved) << prompts->last().toStdString();
    EXPECT_EQ(b->invId, first.invId);
    EXPECT_EQ(b->autoNumber, first.autoNumber);
    EXPECT_EQ(count("tblPurchaseItem"), rows[0]);
    EXPECT_EQ(count("tblStockHistory"), rows[1]);
    EXPECT_EQ(count("tblVoucher"), rows[2]);
    // The old 10 are given back before the new 12 are taken: 10 + 10 - 12 = 8. Taking 12 from the
    // 10 still open would have ended at 0.
    EXPECT_EQ(balances(7), std::vector<double>{8});
    EXPECT_TRUE(logged("Existing Purchase with VoucherNo : SUP/0042 Updated"));
    // The batch rows hold the changed bill once, free goods included: the
    // stock ledger's figure.
    const auto batchQty = [&](const QString& batch) {
        return db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE Batch = ?", {batch}));
    };
    const auto ledgerQty = [&](const QString& batch) {
        return db::toDouble(db.scalar("SELECT COALESCE(SUM(QtyIN - QtyOut), 0) FROM tblStockHistory WHERE Batch = ?",
                                      {batch}));
    };
    // B1 holds the new 12 plus 2 free. C1 lost its goods when the line moved to batch C9, so it
    // stands at 0 and C9 at 3.
    EXPECT_DOUBLE_EQ(batchQty("B1"), 14);
    EXPECT_DOUBLE_EQ(batchQty("C1"), 0);
    EXPECT_DOUBLE_EQ(batchQty("C9"), 3);
    for (const char* batch : {"B1", "C1", "C9"}) EXPECT_DOUBLE_EQ(batchQty(batch), ledgerQty(batch)) << batch;

    // The same bill saved fresh writes the same rows.
    const QStringList resaved = snapshot(first.invId);
    PurchaseBill fresh = *b;
    // With editMode off and the id at 0 the store takes the copy for a new bill. The order is
    // cleared too, so that the same goods are not drawn twice.
    fresh.editMode = false;
    fresh.invId = 0;
    fresh.orderId = 0;
    // The copy keeps the invoice number of a bill that is still stored, so the question about a
    // repeated number comes up and has to be answered.
    prompts->expect("The invoice SUP/0042 of Supplier A is already stored as the purchase bill no. " +
                    QString::number(first.autoNumber) + " of 08-Apr-2025. Do you want to save this bill too?",
                    ui::Yes);
    ASSERT_TRUE(store().save(fresh).saved) << prompts->last().toStdString();
    QStringList freshRows = snapshot(fresh.invId);
    ASSERT_EQ(resaved.size(), freshRows.size());
    for (int i = 0; i < resaved.size(); ++i) {
        if (i == 0) continue;   // header: the order differs on purpose
        EXPECT_EQ(resaved[i], freshRows[i]) << i;
    }
}

TEST_P(PurchaseStoreTest, DeleteRemovesEverythingAndGivesTheOrderBack)
{
    addOrder(7, {{1, 5, 5}, {1, 5, 5}, {2, 4, 4}});
    PurchaseBill b = bill({line(1, "B1", 7, 0, 5, 6, 6), line(2, "C1", 9, 0, 40)});
    b.orderId = 7;
    ASSERT_TRUE(store().save(b).saved);
    // The 7 empty the first line of item 1 and take 2 from the second, leaving 3. The 9 of item 2
    // find only 4 open and stop at 0.
    EXPECT_EQ(balances(7), (std::vector<double>{0, 3, 0}));

    // A balance changed meanwhile is never given back above the ordered quantity.
    db.exec("UPDATE tblOrderItem SET BalQty = 2 WHERE InvID = 7 AND SlNo = 3");
    // An access level naming DELETE denies the deletion, and an empty one lets it through. The
    // refused attempt must leave the bill in place.
    gLogin().gAccessLevel = QString::fromUtf8("ÜDELETEÜÜ");
    EXPECT_FALSE(store().deleteEntry(b.invId, b.invNo));
    EXPECT_EQ(prompts->last(), "User Permission denied for Deletion.");
    EXPECT_EQ(count("tblPurchase"), 1);
    gLogin().gAccessLevel.clear();

    ASSERT_TRUE(store().deleteEntry(b.invId, b.invNo));
    for (const char* t : {"tblPurchase", "tblPurchaseItem", "tblStockHistory", "tblVoucher"})
        EXPECT_EQ(count(t), 0) << t;
    // tblStock is missing from the loop above because only its total is required to return to 0,
    // not that its batch rows disappear.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(Qty) FROM tblStock")), 0);
    // The first two lines get back 5 and 2. The third had been set to 2 and the bill had taken 4
    // from it, which would make 6, so it stops at the 4 ordered.
    EXPECT_EQ(balances(7), (std::vector<double>{5, 5, 4}));
    EXPECT_TRUE(logged("Deleted Purchase with VoucherNo : SUP/0042"));
}

TEST_P(PurchaseStoreTest, OrderBalancesSpreadOverTheOrderLines)
{
    // Each order line is item, ordered quantity and open balance; after lists the balances
    // expected in line order.
    struct Case { std::vector<std::tuple<qint64, double, double>> order; double billed; std::vector<double> after; };
    const Case cases[] = {
        {{{1, 10, 10}}, 4, {6}},
        {{{1, 10, 10}}, 12, {0}},
        {{{1, 5, 5}, {1, 5, 5}}, 7, {0, 3}},
        {{{1, 5, 0}, {2, 5, 5}, {1, 5, 5}}, 2, {0, 5, 3}},
    };
    qint64 order = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.billed);
        // Every case gets an order number of its own, starting at 11, so no earlier bill has drawn
        // on it. In the last case the billed 2 skip the line with nothing open and the line of
        // item 2, and bring the third from 5 to 3.
        addOrder(++order, c.order);
        PurchaseBill b = bill({line(1, "B1", c.billed, 0, 5)});
        b.orderId = order;
        ASSERT_TRUE(store().save(b).saved);
        EXPECT_EQ(balances(order), c.after);
    }
}

// Two bills on one order line: the second asks more than is open and takes
// only what is; deleting it gives back what it took, not what it asked.
TEST_P(PurchaseStoreTest, ADeleteGivesBackWhatTheBillTookFromTheOrder)
{
    addOrder(7, {{1, 10, 10}});
    PurchaseBill a = bill({line(1, "B1", 4, 0, 5)});
    a.orderId = 7;
    ASSERT_TRUE(store().save(a).saved);
    PurchaseBill b = bill({line(1, "B2", 8, 0, 5)});
    b.orderId = 7;
    ASSERT_TRUE(store().save(b).saved);
    // The first bill left 6 open; the second asks for 8, gets those 6 and empties the line.
    EXPECT_EQ(balances(7), std::vector<double>{0});
    ASSERT_TRUE(store().deleteEntry(b.invId, b.invNo, "Purchase"));
    // The 6 come back, not the 8 on the bill; giving back 8 would also hand out part of what the
    // first bill still holds.
    EXPECT_EQ(balances(7), std::vector<double>{6});
    std::optional<PurchaseBill> l = store().load(a.invId);
    ASSERT_TRUE(l.has_value());
    l->lines[0].qty = 5;
    ASSERT_TRUE(store().save(*l).saved) << prompts->last().toStdString();
    // Saving the first bill with 5 gives back its 4 and takes 5: 6 + 4 - 5 = 5. Deleting the other
    // bill has left this one's own draw intact.
    EXPECT_EQ(balances(7), std::vector<double>{5});
}

TEST_P(PurchaseStoreTest, FailureInTheStockPostingKeepsNothing)
{
    if (isPg()) {
        // PostgreSQL lets a trigger only call a function, so the failure needs both; SQLite takes
        // the statement in the trigger itself.
        db.exec("CREATE FUNCTION vk_fail_stock() RETURNS trigger AS $$ BEGIN "
                "RAISE EXCEPTION 'injected stock failure'; END $$ LANGUAGE plpgsql");
        db.exec("CREATE TRIGGER vk_fail_stock BEFORE INSERT ON tblStockHistory FOR EACH ROW "
                "EXECUTE FUNCTION vk_fail_stock()");
    } else {
        // ABORT undoes the failing statement only and leaves the transaction open, so earlier
        // writes of the save disappear only if the store rolls back.
        db.exec("CREATE TRIGGER vk_fail_stock BEFORE INSERT ON tblStockHistory "
                "BEGIN SELECT RAISE(ABORT, 'injected stock failure'); END");
    }
    addOrder(7, {{1, 20, 20}});
    PurchaseBill b = bill({line(1, "B1", 10, 2, 5, 6, 6)});
    b.orderId = 7;
    EXPECT_FALSE(store().save(b).saved);
    EXPECT_TRUE(prompts->last().contains("injected stock failure")) << prompts->last().toStdString();
    // The id must be back at 0, or the retry below would pass for the re-save of a bill that was
    // not stored.
    EXPECT_EQ(b.invId, 0);
    for (const char* t : {"tblPurchase", "tblPurchaseItem", "tblStockHistory", "tblStock", "tblVoucher"})
        EXPECT_EQ(count(t), 0) << t;
    // The item's rate and the order's balance live outside the bill's own tables and have to be
    // rolled back with them: the rate is still 1, the balance still 20.
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT PRate FROM tblItemMaster WHERE ItemID = 1")), 1);
    EXPECT_EQ(balances(7), std::vector<double>{20});

    // PostgreSQL wants the table named when a trigger is dropped; SQLite does not accept that
    // clause.
    db.exec("DROP TRIGGER vk_fail_stock" + QString(isPg() ? " ON tblStockHistory" : ""));
    ASSERT_TRUE(store().save(b).saved);
    // The failed attempt used up no number: the same bill object now gets id 1 and draws its 10 on
    // the order once.
    EXPECT_EQ(b.invId, 1);
    EXPECT_EQ(count("tblStockHistory"), 1);
    EXPECT_EQ(balances(7), std::vector<double>{10});
}

TEST_P(PurchaseStoreTest, LoadShowsTheStoredBill)
{
    PurchaseBill b = bill({line(1, "B1", 10, 0, 5, 6, 6)});
    b.orderId = 0;
    ASSERT_TRUE(store().save(b).saved);
    // Blanks the columns so that load() has to fill in for them: the mode of payment becomes Cash,
    // the bill type Regular Purchase, the section B2B again, and a missing conversion counts as 1.
    db.exec("UPDATE tblPurchase SET MOP = '', GSTType = NULL, Billtype = NULL");
    db.exec("UPDATE tblPurchaseItem SET Conversion = NULL");
    const auto l = store().load(b.invId);
    ASSERT_TRUE(l.has_value());
    EXPECT_TRUE(l->editMode);
    EXPECT_EQ(l->taxMode, TaxMode::GST);
    EXPECT_EQ(l->mop, "Cash");
    EXPECT_EQ(l->gstType, "GSTR1 B2B");
    EXPECT_EQ(l->billType, "Regular Purchase");
    ASSERT_EQ(l->lines.size(), 1u);
    EXPECT_DOUBLE_EQ(l->lines[0].conversion, 1);
    // The name under "ItemName" and the code under "ItemCode", as a line picked anew.
    EXPECT_EQ(l->lines[0].nameText, "Item PARA");
    EXPECT_EQ(l->lines[0].codeText, "PARA");
    EXPECT_EQ(l->lines[0].expiry, "30/Jun/27");
    EXPECT_DOUBLE_EQ(l->balance, 56);
    EXPECT_FALSE(store().load(b.invId + 1).has_value());
    // The id alone is not enough: asked for under another voucher type, the same number finds
    // nothing.
    EXPECT_FALSE(store().load(b.invId, "PurchaseReturn").has_value());
}

// A stored bill reopens with the mode, figures and percentages it was saved
// with, in every tax mode, and saving it again unchanged writes what was there.
TEST_P(PurchaseStoreTest, ReopenedBillSavedAgainUnchangedWritesWhatWasThere)
{
    for (TaxMode mode : {TaxMode::None, TaxMode::KGST, TaxMode::CST, TaxMode::VAT, TaxMode::GST}) {
        SCOPED_TRACE(taxModeText(mode).toStdString());
        // The figures are chosen so that rounding matters: the goods come to 123.40 + 120.00 =
        // 243.40, and 7.5 per cent of that is 18.255, not a whole number of paise.
        PurchaseBill b = bill({line(1, "B1", 10, 0, 12.34, 6, 6), line(2, "C1", 3, 1, 40, 6, 6)});
        b.taxMode = mode;
        b.lines[0].cessPer = 1;
        b.discPer = 7.5;
        ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
        const QStringList saved = snapshot(b.invId);
        // Makes sure the cess really is in the stored row; with a 0 there the comparison of the
        // two snapshots would say nothing about it.
        EXPECT_NE(db::toDouble(db.scalar("SELECT icessAmt FROM tblPurchaseItem WHERE InvID = ? AND SlNo = 1",
                                         {b.invId})), 0);

        std::optional<PurchaseBill> l = store().load(b.invId);
        ASSERT_TRUE(l.has_value());
        EXPECT_EQ(l->taxMode, mode);
        EXPECT_DOUBLE_EQ(l->discPer, 7.5);
        // Compared with b because the save fills the worked-out figures into the bill it is given.
        EXPECT_DOUBLE_EQ(l->discountAmt, b.discountAmt);
        EXPECT_DOUBLE_EQ(l->balance, b.balance);
        EXPECT_DOUBLE_EQ(l->taxAmount, b.taxAmount);
        ASSERT_EQ(l->lines.size(), 2u);
        EXPECT_DOUBLE_EQ(l->lines[0].cessAmt, b.lines[0].cessAmt);
        ASSERT_TRUE(store().save(*l).saved) << prompts->last().toStdString();
        // A discount, tax or cess worked out a second time from rounded values, or added twice,
        // would show up here as a changed row.
        EXPECT_EQ(snapshot(b.invId), saved);
    }
}

TEST_P(PurchaseStoreTest, PostingsRewrittenFromTheStoredBill)
{
    PurchaseBill b = bill({line(1, "B1", 10, 0, 5, 6, 6)});
    ASSERT_TRUE(store().save(b).saved);
    const QStringList before = snapshot(b.invId);
    // Damages the books in two ways, doubled debits and a stray row under the bill's type and
    // number, so the rewrite has to remove what is there and not merely add or correct amounts.
    db.exec("UPDATE tblVoucher SET AmountD = AmountD * 2 WHERE RefNo = ?", {b.invId});
    db.exec("INSERT INTO tblVoucher (MainID, TrID, TrType, RefNo, DrLID, CrLID, AmountD, AmountC) "
            "VALUES (99, 99, 'Purchase', ?, 2, 4, 1, 0)",
            {b.invId});
    {
        // postPurchaseVouchers() needs a transaction opened by its caller. The block ends this
        // one, so the first call below really does run outside any.
        db::Transaction t(db);
        postPurchaseVouchers(db, b.invId);
        t.commit();
    }
    EXPECT_EQ(snapshot(b.invId), before);
    // Outside a transaction, or for a bill that does not exist, nothing is written.
    EXPECT_THROW(postPurchaseVouchers(db, b.invId), db::DbError);
    // Opened so that the missing bill is the only reason left for the call to throw; it is not
    // committed.
    db::Transaction t(db);
    EXPECT_THROW(postPurchaseVouchers(db, 424242), db::DbError);
}

// A line whose item row has gone is still shown, and the save refuses it by
// name instead of dropping it with its stock.
TEST_P(PurchaseStoreTest, ALineWhoseItemIsGoneIsShownAndRefusedByName)
{
    PurchaseBill b = bill({line(1, "B1", 10, 0, 5, 6, 6), line(2, "C1", 2, 0, 20, 6, 6)});
    ASSERT_TRUE(store().save(b).saved);
    // Takes the item away under a stored bill; the line still holds the id 2, which is all that
    // load() has left to name it by.
    db.exec("DELETE FROM tblItemMaster WHERE ItemID = 2");
    auto back = store().load(b.invId);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->lines.size(), 2u);
    EXPECT_EQ(back->lines[1].nameText, "(item 2 missing)");
    prompts->clear();
    const SaveOutcome out = store().save(*back);
    EXPECT_FALSE(out.saved);
    EXPECT_EQ(out.refusal.line, 1);
    EXPECT_EQ(prompts->last(), "The item of line 2 ((item 2 missing)) is no longer in the item list. Remove the "
                               "line or choose the item again.");
    // Both lines and both stock rows are still there: the refusal came before the re-save removed
    // the old ones.
    EXPECT_EQ(count("tblPurchaseItem"), 2);
    EXPECT_EQ(count("tblStockHistory"), 2);
}

VARNOK_DB_TEST_DATES(PurchaseStoreTest);

// Freight is kept to the paisa, as a stock voucher keeps the expense typed in
// its box: what is stored is what the bill adds.
TEST_P(PurchaseStoreTest, FreightIsKeptToThePaisaAsTheStockVouchersKeepIt)
{
    struct Case { double typed, kept; };
    // Half a paisa goes up: 12.345 becomes 12.35 and 0.005 becomes 0.01, while 12.344 goes down to
    // 12.34.
    for (const Case& c : {Case{12.345, 12.35}, Case{12.344, 12.34}, Case{0.005, 0.01}, Case{7, 7}}) {
        SCOPED_TRACE(c.typed);
        PurchaseBill b = bill({line(1, "B1", 10, 0, 5)});   // 50.00
        b.otherExp = c.typed;
        ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
        const auto r = db.rows("SELECT OtherExpense, BillAmount FROM tblPurchase WHERE InvId = ?", {b.invId});
        ASSERT_EQ(r.size(), 1u);
        EXPECT_DOUBLE_EQ(db::toDouble(r[0][0]), c.kept);
        // The bill adds the rounded freight, 50 + 12.35 = 62.35, so the stored expense and the
        // stored total cannot drift apart.
        EXPECT_DOUBLE_EQ(db::toDouble(r[0][1]), 50 + c.kept);
    }
}

// KA/902 brought 20 and a purchase return sent 15 back: saved again the bill
// never holds less than the 15 (nor costs less a unit than the return
// debited the supplier), and it is not deleted while the return stands.
TEST_P(PurchaseStoreTest, ABillAPurchaseReturnDrewOnKeepsWhatWentBack)
{
    PurchaseBill b = bill({line(1, "B1", 20, 0, 8.4, 6, 6)});
    b.invNo = "KA/902";
    ASSERT_TRUE(store().save(b).saved) << prompts->last().toStdString();
    stock::Voucher back =
        gstReturn(stock::PurchaseReturn, 5001, "32AAACR5055K1ZG", QDate(2025, 4, 12), stockLine(1, "B1", 0, 15, 0, 8.4));
    back.retInvNo = "KA/902";
    const stock::SaveOutcome sent = stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", false}).save(back);
    ASSERT_TRUE(sent.saved) << sent.refusal.message.toStdString();
    // The return knows the bill only by the invoice number typed into it; the stored row holds the
    // bill's id, and the checks below rely on that link.
    EXPECT_EQ(db::toInt(db.scalar("SELECT RetInvID FROM tblStockJournalDetail")), b.invId);

    const QString ret = "Purchase Return No 1 of 12-Apr-2025";
    // Each case breaks one limit alone: the first keeps the rate and bills 5 where 15 went back,
    // the second keeps all 20 but charges 6.00 where 8.40 was credited.
    struct Case {
        const char* what;
        double qty, prate;
        QString message;
    } cases[] = {
        {"5 of the 20 left", 5, 8.4,
         "Bill No KA/902 cannot hold less than its returns took back: it now charges 5 of batch B1 (Item PARA), and " +
             ret + " took back 15 of it. Nothing was saved: keep at least 15, or change that return first."},
        {"the rate cut below what went back", 20, 6,
         "Bill No KA/902 cannot charge less than its returns credited: it now charges 6.00 a unit before tax for "
         "batch B1 (Item PARA), and " + ret + " credited 8.40 a unit for it."},
    };
    const QStringList before = snapshot(b.invId);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<PurchaseBill> opened = store().load(b.invId);
        ASSERT_TRUE(opened);
        opened->lines[0].qty = c.qty;
        opened->lines[0].prate = c.prate;
        // trySave() hands the refusal back in its outcome, so the message is read from there and
        // not from the prompts.
        const SaveOutcome out = store().trySave(*opened);
        EXPECT_FALSE(out.saved);
        EXPECT_TRUE(out.refusal.message.startsWith(c.message)) << out.refusal.message.toStdString();
        EXPECT_EQ(snapshot(b.invId), before);
    }
    EXPECT_FALSE(store().deleteEntry(b.invId, b.invNo));
    EXPECT_EQ(prompts->last(), "Bill No KA/902 cannot be deleted: " + ret +
                                   " takes back goods bought on it. Nothing was changed: delete that return first.");
    EXPECT_EQ(snapshot(b.invId), before);
    // With the 15 that went back, and no less: saved; the batch holds 0.
    std::optional<PurchaseBill> fifteen = store().load(b.invId);
    // Exactly 15 at the unchanged rate is the lowest quantity that passes: 15 in less 15 sent back
    // leaves the batch at 0, not below.
    fifteen->lines[0].qty = 15;
    ASSERT_TRUE(store().save(*fifteen).saved) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(QtyIN) - SUM(QtyOut) FROM tblStockHistory WHERE Batch = 'B1'")),
                     0);
}
