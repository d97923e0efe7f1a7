// Reopening, re-saving, cancelling and deleting sales bills, and bills made
// from sales orders and delivery notes.

#include "core/mdlMain.h"
#include "core/posting/DocumentPosting.h"
#include "core/ui/Prompt.h"
#include "sales/SalesBillLoad.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesOrders.h"
#include "sales/SalesTaxRules.h"
#include "sales/SalesSaveFixture.h"

#include <random>

using namespace sales;

namespace {

// Takes stored sales bills through reopening, saving again, cancelling and deleting, and checks
// that stock, books, orders and delivery notes follow. Each test starts from three items with 100
// in batch B1, builds a bill in a MemoryLineTable, and goes through saveBill, open and
// DeleteEntry. Results are then read back with plain SQL rather than through the sales code. Most
// tests finish with expectConsistent, which recomputes stock from the bills still live. Its sums
// rely on the opening 100, so a test that brings in more stock of these items would break it.
class SalesReverseTest : public SalesSaveDbTest {
protected:
    void SetUp() override
    {
        SalesSaveDbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the rows
        // below would be added for a test that has been skipped.
        if (IsSkipped()) return;
        // Ids 1 to 3 and the codes A to C go together: the random test derives the code from the
        // id, and expectConsistent walks exactly these three ids.
        addItem(1, "A");
        addItem(2, "B");
        addItem(3, "C");
        addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
        addBatch(2, 2, "B1", QDate(2027, 6, 30), 100);
        addBatch(3, 3, "B1", QDate(2027, 6, 30), 100);
    }
    // Every row of the tables a bill writes, as text.
    QStringList dump()
    {
        // Rows are ordered by their first three columns so that two dumps can be compared index by
        // index. SELECT * takes in each column, ids and numbers included, so a difference in any
        // of them shows.
        QStringList out;
        for (const char* table : {"tblSales", "tblSalesItem", "tblStockHistory", "tblStock", "tblVoucher",
                                  "tblOrder", "tblOrderItem", "tblStockJournal"}) {
            for (const db::Row& r : db.rows(QString("SELECT * FROM %1 ORDER BY 1, 2, 3").arg(table))) {
                QStringList cells;
                for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
                out << QString(table) + ": " + cells.join("|");
            }
        }
        return out;
    }
    // Opens a stored bill as the window does.
    LoadedBill open(qint64 invId, MemoryLineTable& t, const QString& kind = "Sales")
    {
        // A bill that is not found is only recorded as a failure, because gtest's ASSERT macros
        // cannot be used in a function that returns a value; the caller still gets the LoadedBill
        // and goes on.
        LoadedBill b = loadBill(db, kind, invId, t, calc);
        EXPECT_TRUE(b.found);
        return b;
    }
    // Reads a single value, so it suits orders that hold an item on one line. With the item on two
    // lines it could not tell them apart; the test for that case reads the balances by SlNo
    // instead.
    double balQty(qint64 order, qint64 item)
    {
        return db::toDouble(db.scalar("SELECT BalQty FROM tblOrderItem WHERE InvID = ? AND ItemId = ?", {order, item}));
    }
    // Books balance and every batch's quantity on hand equals its documents' movements.
    void expectConsistent()
    {
        EXPECT_NEAR(booksDifference(), 0, 1e-6);
        for (qint64 item : {1, 2, 3}) {
            // Adds up what the bills should have taken from stock: quantity plus free goods, so 2
            // sold with 1 free leaves 97. Cancelled bills and estimates take nothing. A bill with
            // NoteIDS is left out as a whole, including any line added to it by hand, so such a
            // bill needs its own stock checks while it is live. With no matching line the sum is
            // NULL, and COALESCE makes it 0.
            const double sold = db::toDouble(db.scalar(
                "SELECT COALESCE(SUM(si.Qty + COALESCE(si.FREE, 0)), 0) FROM tblSalesItem si "
                "INNER JOIN tblSales s ON s.InvId = si.InvID WHERE si.ItemId = ? AND s.Cancelled = 0 "
                "AND s.VchType <> 'Estimate' AND COALESCE(s.NoteIDS, '') = ''",
                {item}));
            EXPECT_DOUBLE_EQ(qoh(item, "B1"), 100 - sold) << "item " << item;
            // The batch row follows the stock ledger: the goods sold, free goods included.
            EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE ItemID = ?", {item})), 100 - sold);
        }
        // Every live bill but estimates has its postings, and no removed bill keeps any.
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher v WHERE v.TrType IN ('Sales', 'SalesCash', "
                        "'SalesCredit', 'Estimate') AND NOT EXISTS (SELECT 1 FROM tblSales s "
                        "WHERE s.InvId = v.RefNo AND s.VchType = v.TrType AND s.Cancelled = 0)"),
                  0);
    }
};

} // namespace

// Saves the changed bill fresh, dumps the tables and undoes it; then saves the bill in its first
// form, changes it to the same figures and saves again. Both dumps must agree row by row, which
// shows that a second save leaves no trace of the first.
TEST_P(SalesReverseTest, ResaveWritesWhatAFreshSaveOfTheChangedBillWrites)
{
    addOrder(1, {{1, 10, 10}, {2, 10, 10}});
    // Both saves start from this one builder, so apart from the figures passed in the two bills
    // are alike and a difference in the dumps comes from the saving.
    auto bill = [&](double qtyA, double rateA, double qtyB) {
        SalesBillHeader h = header("Sales", 1, 200);
        h.taxMode = TaxMode::GST;
        h.orderId = 1;
        h.narration = "n";
        h.address = "MG ROAD";
        MemoryLineTable t(1);
        addLine(t, {.qty = qtyA, .rate = rateA, .cgst = 6, .sgst = 6});
        addLine(t, {.itemId = 2, .code = "B", .qty = qtyB, .rate = 50});
        return std::make_pair(h, t);
    };
    // The fresh save of the changed bill, undone afterwards.
    QStringList fresh;
    {
        // The outer transaction encloses the whole save, so the rollback removes the bill and its
        // effect on order and stock. The dumps include ids and numbers, so they can only match if
        // the next save is given the same ones again.
        db::Transaction outer(db);
        auto [h, t] = bill(3, 90, 1);
        ASSERT_TRUE(saveBill(h, t));
        fresh = dump();
        outer.rollback();
    }
    auto [h, t] = bill(2, 100, 1);
    ASSERT_TRUE(saveBill(h, t));
    MemoryLineTable back(1);
    LoadedBill b = open(h.invId, back);
    EXPECT_EQ(b.h.orderId, 1);
    // Brings line A to the 3 at 90 of the fresh bill; line B already has its quantity of 1. The
    // on-hand cell is set to the full 100 the batch held before this bill.
    back.setCell(1, ColQty, "3");
    back.setCell(1, ColRate, "90");
    back.setCell(1, ColQoh, "100");
    ASSERT_TRUE(saveBill(b.h, back)) << prompts->last().toStdString();
    EXPECT_EQ(b.h.invId, h.invId);
    const QStringList resaved = dump();
    // The sizes must agree before the loop, which indexes both lists by the length of the fresh
    // one.
    ASSERT_EQ(resaved.size(), fresh.size());
    for (int i = 0; i < fresh.size(); ++i) EXPECT_EQ(resaved[i].toStdString(), fresh[i].toStdString());
    // The first save left 10 - 2 = 8 open. The second gives the 2 back and takes 3, so 7 stay
    // open; 5 would mean that the first 2 were never returned.
    EXPECT_DOUBLE_EQ(balQty(1, 1), 7);
    expectConsistent();
}

// Cancelling keeps the bill row, marked Cancelled, and its two lines; deleting removes them all.
// Either way the stock history and postings go, and one log entry names the bill.
TEST_P(SalesReverseTest, CancelAndDelete)
{
    // A cancelled value of -1 means that no row is left to read the flag from, so that check is
    // passed over.
    struct Case { bool cancel; int salesRows, lineRows; int cancelled; QString log; };
    const std::vector<Case> cases = {
        {true, 1, 2, 1, "CancelledSales with VoucherNo : "},
        {false, 0, 0, -1, "Deleted Sales with VoucherNo : "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancel ? "cancel" : "delete");
        const qint64 id = saveNew("Sales", 1, 200, {{.qty = 2, .cgst = 6, .sgst = 6}, {.itemId = 2, .code = "B", .qty = 1}});
        ASSERT_GT(id, 0);
        // Read before DeleteEntry, since after a delete the row is gone and the log check below
        // still needs the number.
        const QString no = db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {id}));
        ASSERT_TRUE(DeleteEntry(db, id, c.cancel));
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE InvId = ?", {id}), c.salesRows);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem WHERE InvID = ?", {id}), c.lineRows);
        if (c.cancelled >= 0) {
            EXPECT_EQ(db::toInt(db.scalar("SELECT Cancelled FROM tblSales WHERE InvId = ?", {id})), c.cancelled);
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales' AND RefId = ?", {id}), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher WHERE TrType = 'Sales' AND RefNo = ?", {id}), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tbluserLogs WHERE Action = ?", {c.log + no}), 1);
        expectConsistent();
    }
    // A cancelled bill's number is not offered again.
    const qint64 next = saveNew("Sales", 0, 100, {{}});
    EXPECT_NE(db::toText(db.scalar("SELECT InvNo FROM tblSales WHERE InvId = ?", {next})), "1");
}

TEST_P(SalesReverseTest, ABillFoundUnderAnotherKindIsResavedUnderItsOwn)
{
    mdlMain::AppSetting("SALESCASHPREFIX", true, "C");
    SalesBillHeader h = header("SalesCash");
    h.prefix = "C";
    h.vchNo = "C1";
    MemoryLineTable t(1);
    addLine(t, {.qty = 2});
    ASSERT_TRUE(saveBill(h, t));
    // Opened from a "Sales" window (the fallback query finds it).
    MemoryLineTable back(1);
    LoadedBill b = open(h.invId, back, "Sales");
    EXPECT_EQ(b.h.vchType, "SalesCash");
    b.h.prefix = "C";
    back.setCell(1, ColQty, "4");
    ASSERT_TRUE(saveBill(b.h, back));
    EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
    EXPECT_EQ(db::toText(db.scalar("SELECT VchType FROM tblSales WHERE InvId = ?", {h.invId})), "SalesCash");
    // Purchase rows are left out because their RefId counts a different series of documents and
    // may equal this bill's id. One row remaining means that the second save replaced the movement
    // instead of adding to it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE RefId = ? AND VchType <> 'Purchase'", {h.invId}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblVoucher WHERE RefNo = ?", {h.invId}), 2);
    // 100 - 4. Had the first save's 2 not been put back, 94 would be left.
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 96);
    expectConsistent();
}

// Lines taken from an order get the tax percentages a line keyed by hand gets:
// cess always, flood cess for a customer without GSTIN, by place of supply.
TEST_P(SalesReverseTest, OrderLinesTakeTaxesAsLinesKeyedByHand)
{
    // Has no WHERE, so every item gets the same rates.
    db.exec("UPDATE tblItemMaster SET CessPer = 1, FloodCessPer = 1, IGSTTaxPer = 12");
    addOrder(1, {{1, 5, 5}});
    struct Case { const char* name; int state; QString gstin; QString cgst, igst, fc; };
    const std::vector<Case> cases = {
        {"unregistered, same state", 32, "", "6", "0", "1"},
        {"registered, same state", 32, "32AAACR5055K1ZG", "6", "0", "0"},
        {"registered, other state", 29, "29AAACR5055K1Z3", "0", "12", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // loadOrderLines is given no GSTIN, so whether the customer is registered has to come from
        // the database; the test sets it in the ledger's Fax column for party 200, the order's
        // customer.
        db.exec("UPDATE tblLedger SET Fax = ? WHERE LID = 200", {c.gstin});
        MemoryLineTable fromOrder(1);
        ASSERT_EQ(loadOrderLines(db, 1, TaxMode::GST, c.state, 32, QDate(2025, 4, 10), fromOrder, calc), 1);
        MemoryLineTable byHand(2);
        byHand.setItemId(1, 1);
        applyTaxPercentages(byHand, 1, TaxMode::GST, readItemTaxRates(1),
                            TaxPlace{c.state != 32, !c.gstin.isEmpty()});
        // The two tables are compared with each other first and then with fixed figures, so a
        // mistake shared by both ways of filling a line is still caught.
        for (int col : {ColCgstPer, ColSgstPer, ColIgstPer, ColCessPer, ColFcPer})
            EXPECT_EQ(fromOrder.cell(1, col), byHand.cell(1, col)) << col;
        EXPECT_EQ(fromOrder.cell(1, ColCgstPer), c.cgst);
        EXPECT_EQ(fromOrder.cell(1, ColIgstPer), c.igst);
        EXPECT_EQ(fromOrder.cell(1, ColCessPer), "1");
        EXPECT_EQ(fromOrder.cell(1, ColFcPer), c.fc);
    }
}

TEST_P(SalesReverseTest, BillFromAnOrder)
{
    // The last figure of each line is the open balance. Item 2 has nothing open, so only items 1
    // and 3 are loaded; order 2 is fully drawn and must not be listed.
    addOrder(1, {{1, 5, 5}, {2, 4, 0}, {3, 3, 3}});
    addOrder(2, {{1, 2, 0}});
    const QVector<OrderEntry> orders = openOrders(db);
    ASSERT_EQ(orders.size(), 1);
    EXPECT_EQ(orders[0].invNo, "SO1");
    const OrderHeader oh = readOrderHeader(db, 1);
    EXPECT_EQ(oh.ledgerId, 200);
    EXPECT_EQ(oh.partyName, "RAM MEDICALS");
    EXPECT_EQ(oh.address, "MG ROAD\nDL-7");
    EXPECT_EQ(oh.mop, 1);

    MemoryLineTable t(1);
    ASSERT_EQ(loadOrderLines(db, 1, TaxMode::GST, 32, 32, QDate(2025, 4, 10), t, calc), 2);
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.itemId(1), 1);
    EXPECT_EQ(t.itemId(2), 3);
    EXPECT_EQ(t.cell(1, ColBatch), "B1");
    EXPECT_EQ(t.value(1, ColQty), 5);
    EXPECT_EQ(t.value(1, ColRate), 50);
    EXPECT_EQ(t.cell(1, ColCgstPer), "6");
    EXPECT_EQ(t.cell(1, ColSgstPer), "6");
    // 6 billed against a balance of 5.
    t.setCell(1, ColQty, "6");
    SalesBillHeader h = header("Sales", oh.mop, oh.ledgerId);
    h.orderId = 1;
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    // 6 billed against 5 stops at 0 and does not go to -1. Item 3 is drawn in full too, so no line
    // has a balance left and the order counts as processed.
    EXPECT_DOUBLE_EQ(balQty(1, 1), 0);
    EXPECT_DOUBLE_EQ(balQty(1, 3), 0);
    EXPECT_EQ(db::toInt(db.scalar("SELECT BlnProcessed FROM tblOrder WHERE InvId = 1")), 1);
    EXPECT_TRUE(openOrders(db).isEmpty());
    // Cancelling gives the balances back, never above the ordered quantity.
    ASSERT_TRUE(DeleteEntry(db, h.invId, true));
    // The cancel returns the 5 that were open, not the 6 billed. Item 2 was not on the bill, so
    // its balance stays 0.
    EXPECT_DOUBLE_EQ(balQty(1, 1), 5);
    EXPECT_DOUBLE_EQ(balQty(1, 3), 3);
    EXPECT_DOUBLE_EQ(balQty(1, 2), 0);
    // Deleting the cancelled bill gives nothing back a second time.
    db.exec("UPDATE tblOrderItem SET BalQty = 1 WHERE InvID = 1 AND ItemId = 1");
    // The balance was set to 1 to leave room below the ordered 5. Left at 5, the limit at the
    // ordered quantity would hide goods given back twice.
    ASSERT_TRUE(DeleteEntry(db, h.invId, false));
    EXPECT_DOUBLE_EQ(balQty(1, 1), 1);
    expectConsistent();
}

TEST_P(SalesReverseTest, BillFromDeliveryNotes)
{
    addNote(11, QDate(2025, 4, 2), {{2, 2}, {1, 1}});
    addNote(12, QDate(2025, 4, 3), {{1, 3}});
    const QVector<DeliveryNoteEntry> notes = openDeliveryNotes(db, 200);
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(notes[0].text, "11 - 2 / 4 / 2025");
    MemoryLineTable t(1);
    ASSERT_EQ(loadDeliveryNoteLines(db, {11, 12}, t, calc), 3);
    // Ordered by item code: both lines of A, then B.
    EXPECT_EQ(t.cell(1, ColItemCode), "A");
    EXPECT_EQ(t.cell(2, ColItemCode), "A");
    EXPECT_EQ(t.cell(3, ColItemCode), "B");
    SalesBillHeader h = header("Sales", 1, 200);
    h.fromDeliveryNote = true;
    h.tickedNotes = {11, 12};
    h.noteIds = noteIdList(h.tickedNotes);
    EXPECT_EQ(h.noteIds, "11,12,-1");
    for (int r = 1; r <= 3; ++r) t.setCell(r, ColQoh, "100");
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    // The goods are accounted for by the notes, so the bill writes no stock movement of its own.
    // Its postings to the books are still made, as the count of tblVoucher rows shows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockJournal WHERE ProcessedToSales = 1"), 2);
    EXPECT_GT(count("SELECT COUNT(*) FROM tblVoucher WHERE TrType = 'Sales' AND RefNo = ?", {h.invId}), 0);
    EXPECT_TRUE(openDeliveryNotes(db, 200).isEmpty());

    // Re-saved with note 12 unticked: the stored notes are released first.
    MemoryLineTable back(1);
    LoadedBill b = open(h.invId, back);
    EXPECT_TRUE(b.h.fromDeliveryNote);
    ASSERT_EQ(b.notes.size(), 2);
    b.h.tickedNotes = {11};
    b.h.noteIds = noteIdList(b.h.tickedNotes);
    ASSERT_TRUE(saveBill(b.h, back));
    EXPECT_EQ(db::toInt(db.scalar("SELECT ProcessedToSales FROM tblStockJournal WHERE VchID = 11")), 1);
    // Note 11 was released and taken again, while note 12, no longer ticked, stays open for
    // another bill.
    EXPECT_EQ(db::toInt(db.scalar("SELECT ProcessedToSales FROM tblStockJournal WHERE VchID = 12")), 0);
    // Cancelling releases the bill's notes.
    ASSERT_TRUE(DeleteEntry(db, h.invId, true));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockJournal WHERE ProcessedToSales = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales'"), 0);
    expectConsistent();
}

TEST_P(SalesReverseTest, AFailingReversalStatementRollsEverythingBack)
{
    const qint64 id = saveNew("Sales", 1, 200, {{.qty = 2}});
    ASSERT_GT(id, 0);
    // The books refuse the removal of the bill's postings.
    db.exec("ALTER TABLE tblVoucher RENAME TO tblVoucherGone");
    // With tblVoucher renamed, removing the postings fails partway through the reversal.
    // DeleteEntry must return false and leave bill, line and stock history as they were.
    EXPECT_FALSE(DeleteEntry(db, id, false));
    EXPECT_TRUE(prompts->wasShown("Entry deletion terminated abnormally"));
    // The table has to be back before expectConsistent, which queries tblVoucher by name.
    db.exec("ALTER TABLE tblVoucherGone RENAME TO tblVoucher");
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSales WHERE InvId = ?", {id}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblSalesItem WHERE InvID = ?", {id}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales' AND RefId = ?", {id}), 1);
    expectConsistent();
}

TEST_P(SalesReverseTest, AnySequenceKeepsBooksAndStockConsistent)
{
    // The fixed seed gives the same sequence on each run, so a failing step can be repeated.
    std::mt19937 rng(14);
    std::vector<qint64> live;
    const QStringList kinds = {"Sales", "SalesCash", "SalesCredit", "Estimate"};
    for (int step = 0; step < 40; ++step) {
        // 0 saves a new bill, 1 changes and saves an old one, 2 cancels, 3 deletes. With no live
        // bill there is nothing to work on, so a new one is made.
        const int op = live.empty() ? 0 : int(rng() % 4);
        if (op == 0) {
            const QString kind = kinds[int(rng() % 4)];
            // SalesCredit is always saved with mode 1; the other kinds take either mode.
            const int mop = kind == "SalesCredit" ? 1 : int(rng() % 2);
            std::vector<LineSpec> lines;
            for (int i = 0, n = 1 + int(rng() % 3); i < n; ++i) {
                const qint64 item = 1 + qint64(rng() % 3);
                lines.push_back({.itemId = item, .code = QString(QChar('A' + int(item) - 1)), .qty = double(1 + rng() % 4),
                                 .free = double(rng() % 2), .rate = double(60 + rng() % 50), .cgst = double(rng() % 2 ? 6 : 0),
                                 .sgst = 6, .fc = 1});
                // The two tax halves must be equal, so sgst follows the 0 or 6 drawn for cgst and
                // replaces the 6 set above.
                lines.back().sgst = lines.back().cgst;
            }
            const qint64 id = saveNew(kind, mop, 200, lines);
            ASSERT_GT(id, 0) << prompts->last().toStdString();
            live.push_back(id);
        } else {
            const size_t at = rng() % live.size();
            const qint64 id = live[at];
            if (op == 1) {
                MemoryLineTable back(1);
                LoadedBill b = open(id, back);
                back.setCell(1, ColQty, QString::number(1 + rng() % 5));
                back.setCell(1, ColRate, QString::number(70 + rng() % 30));
                ASSERT_TRUE(saveBill(b.h, back)) << prompts->last().toStdString();
            } else {
                ASSERT_TRUE(DeleteEntry(db, id, op == 2));
                // A cancelled bill leaves the list as well as a deleted one, so later steps do not
                // reopen or remove it again.
                live.erase(live.begin() + long(at));
            }
        }
        SCOPED_TRACE(step);
        expectConsistent();
    }
}

// An estimate moves no goods: it leaves the order's balances and the delivery
// notes open for the real bill, also when it is corrected, cancelled or deleted.
TEST_P(SalesReverseTest, AnEstimateLeavesOrdersAndDeliveryNotesOpen)
{
    addOrder(1, {{1, 10, 10}});
    addNote(11, QDate(2025, 4, 2), {{2, 2}});
    struct Case { const char* name; qint64 orderId; QVector<qint64> notes; };
    for (const Case& c : {Case{"from the order", 1, {}}, Case{"from the note", 0, {11}}}) {
        SCOPED_TRACE(c.name);
        SalesBillHeader h = header("Estimate", 1, 200);
        h.orderId = c.orderId;
        h.tickedNotes = c.notes;
        h.noteIds = c.notes.isEmpty() ? QString() : noteIdList(c.notes);
        h.fromDeliveryNote = !c.notes.isEmpty();
        MemoryLineTable t(1);
        addLine(t, c.notes.isEmpty() ? LineSpec{.qty = 4} : LineSpec{.itemId = 2, .code = "B", .qty = 2});
        ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
        MemoryLineTable back(1);
        LoadedBill b = open(h.invId, back, "Estimate");
        back.setCell(1, ColQty, "3");
        ASSERT_TRUE(saveBill(b.h, back)) << prompts->last().toStdString();
        // Checked after both the first save and the correction: 10 stay open, and the note is not
        // marked as processed.
        EXPECT_DOUBLE_EQ(balQty(1, 1), 10);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockJournal WHERE ProcessedToSales = 1"), 0);
        ASSERT_TRUE(DeleteEntry(db, h.invId, true));
        EXPECT_DOUBLE_EQ(balQty(1, 1), 10);
        EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockJournal WHERE ProcessedToSales = 1"), 0);
    }
    // The real bill still draws on both.
    SalesBillHeader h = header("Sales", 1, 200);
    h.orderId = 1;
    MemoryLineTable t(1);
    addLine(t, {.qty = 4});
    ASSERT_TRUE(saveBill(h, t));
    EXPECT_DOUBLE_EQ(balQty(1, 1), 6);
    expectConsistent();
}

// A line added by hand to a bill from delivery notes leaves stock (and is asked
// about when the batch has too little); the note's own line does not.
TEST_P(SalesReverseTest, AHandAddedLineOnABillFromNotesLeavesStock)
{
    addNote(11, QDate(2025, 4, 2), {{1, 3}});
    MemoryLineTable t(1);
    ASSERT_EQ(loadDeliveryNoteLines(db, {11}, t, calc), 1);
    t.setCell(1, ColQoh, "0");   // the note's goods are no longer on the shelf
    // The shortage question goes by the on-hand cell, here 2 against 4 wanted; the batch itself
    // holds 100, which is why 96 are left after the save.
    addLine(t, {.itemId = 2, .code = "B", .qty = 4, .qoh = 2});
    SalesBillHeader h = header("Sales", 1, 200);
    h.fromDeliveryNote = true;
    h.tickedNotes = {11};
    h.noteIds = noteIdList(h.tickedNotes);
    // Only the hand-added line is short of stock.
    prompts->expect("The Item [ B ] seems to be billed on Negative stock.", ui::Yes);
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    prompts->verifyAllShown();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales' AND ItemID = 1"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales' AND ItemID = 2"), 1);
    // Stock is checked directly, because the query in expectConsistent passes over a bill that has
    // notes and would miss the 4 of B.
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 100);
    EXPECT_DOUBLE_EQ(qoh(2, "B1"), 96);
    // Corrected and saved again, then cancelled: B follows, A never moves.
    MemoryLineTable back(1);
    LoadedBill b = open(h.invId, back);
    back.setCell(2, ColQty, "5");
    ASSERT_TRUE(saveBill(b.h, back)) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 100);
    // 96 + 4 - 5: the first save's 4 go back before the 5 leave.
    EXPECT_DOUBLE_EQ(qoh(2, "B1"), 95);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE ItemID = 2")), 95);
    ASSERT_TRUE(DeleteEntry(db, h.invId, true));
    EXPECT_DOUBLE_EQ(qoh(2, "B1"), 100);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE ItemID = 2")), 100);
    EXPECT_NEAR(booksDifference(), 0, 1e-6);
}

// An item on two lines of an order: a bill's quantity is taken line by line
// in line order, and a cancel gives it back the same way.
TEST_P(SalesReverseTest, AnItemOnTwoOrderLinesIsDrawnLineByLine)
{
    addOrder(1, {{1, 5, 5}, {1, 5, 5}});
    auto balances = [&] {
        std::vector<double> out;
        for (const db::Row& r : db.rows("SELECT BalQty FROM tblOrderItem WHERE InvID = 1 ORDER BY SlNo"))
            out.push_back(db::toDouble(r[0]));
        return out;
    };
    SalesBillHeader h = header("Sales", 1, 200);
    h.orderId = 1;
    MemoryLineTable t(1);
    addLine(t, {.qty = 7});
    ASSERT_TRUE(saveBill(h, t));
    // The first line gives its 5 and the second the other 2, leaving 0 and 3.
    EXPECT_EQ(balances(), (std::vector<double>{0, 3}));
    // Corrected to 2: the 7 go back, then 2 are taken again from the first line.
    MemoryLineTable back(1);
    LoadedBill b = open(h.invId, back);
    back.setCell(1, ColQty, "2");
    ASSERT_TRUE(saveBill(b.h, back)) << prompts->last().toStdString();
    EXPECT_EQ(balances(), (std::vector<double>{3, 5}));
    ASSERT_TRUE(DeleteEntry(db, h.invId, true));
    EXPECT_EQ(balances(), (std::vector<double>{5, 5}));
}

// Two bills on one order line: the second asks more than is open and takes
// only what is; cancelling it gives back what it took, not what it asked.
TEST_P(SalesReverseTest, ACancelGivesBackWhatTheBillTookFromTheOrder)
{
    addOrder(1, {{1, 10, 10}});
    auto billOf = [&](double qty) {
        SalesBillHeader h = header("Sales", 1, 200);
        h.orderId = 1;
        MemoryLineTable t(1);
        addLine(t, {.qty = qty});
        // EXPECT is used because the lambda returns the bill's id, which an ASSERT would not
        // allow.
        EXPECT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
        return h.invId;
    };
    const qint64 a = billOf(4);
    EXPECT_DOUBLE_EQ(balQty(1, 1), 6);
    const qint64 b = billOf(8);
    EXPECT_DOUBLE_EQ(balQty(1, 1), 0);
    ASSERT_TRUE(DeleteEntry(db, b, true));
    // Bill b asked for 8 but found only 6 open. Returning 8 would give a balance of 8, still under
    // the ordered 10, so the limit at the ordered quantity would not reveal it; only what was
    // really taken gives 6.
    EXPECT_DOUBLE_EQ(balQty(1, 1), 6);
    // Bill A corrected to 5: its 4 go back and 5 are taken.
    MemoryLineTable back(1);
    LoadedBill l = open(a, back);
    back.setCell(1, ColQty, "5");
    ASSERT_TRUE(saveBill(l.h, back)) << prompts->last().toStdString();
    // 6 + 4 - 5.
    EXPECT_DOUBLE_EQ(balQty(1, 1), 5);
    ASSERT_TRUE(DeleteEntry(db, a, true));
    EXPECT_DOUBLE_EQ(balQty(1, 1), 10);
    // With both bills cancelled and everything given back, no record of goods taken from the order
    // may remain.
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblOrderTaken"), 0);
}

VARNOK_DB_TEST(SalesReverseTest);
