// Stock vouchers as the rest of the program meets them: delivery notes billed
// by the sales window, non-saleable returns sent back to suppliers, negative
// batches balanced, the print record, and two workstations saving at once.
#include "StockFixture.h"

#include "printing/AmountInWords.h"
#include "printing/BillPrintRecord.h"
#include "printing/GraphicPrintFlow.h"
#include "printing/RawPrinter.h"
#include "printing/frmPreviewAdvanced.h"
#include "sales/SalesBillReverse.h"
#include "sales/SalesOrders.h"
#include "sales/SalesSaveFixture.h"
#include "stock/StockJournalFills.h"
#include "stock/StockJournalPrint.h"
#include "support/RaceSlots.h"
#include "support/WorkerProcess.h"
#include "tests/printing/EscpText.h"

#include <QRegularExpression>

#include <random>

using namespace stock;

namespace {

class StockJournalFlowTest : public StockDbTest {
protected:
    void SetUp() override
    {
        StockDbTest::SetUp();
        if (IsSkipped()) return;
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (1, 'CIPLA', 'CIP'), (2, 'SUN', 'SUN')");
        addItem(1, "A1", 1);
        addItem(2, "B2", 2);
        addParty(200, "RAVI");
        addParty(300, "PHARMA DIST", "SUPPLIER");
    }
};
VARNOK_DB_TEST(StockJournalFlowTest);

TEST_P(StockJournalFlowTest, FillReturnsTakesWaitingLinesAndTheSaveClearsOnlyTheirMarks)
{
    addBatch(1, 1, "B1", 50);
    addBatch(2, 2, "C1", 50);
    Voucher sr = voucher(SalesReturn, {line(1, "B1", 4, 0, 0, 100), line(2, "C1", 2, 0, 0, 50)});
    sr.returnMode = 1;
    ASSERT_TRUE(store().save(sr).saved);
    Voucher saleable = voucher(SalesReturn, {line(1, "B1", 3, 0, 0, 100)});
    ASSERT_TRUE(store().save(saleable).saved);
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 53) << "only the saleable return counts";

    // the ticked manufacturer's lines only; all when none is ticked
    StockJournalCalc calc(32);
    EXPECT_EQ(waitingReturnLines(db, {2}, calc).size(), 1u);
    auto lines = waitingReturnLines(db, {}, calc);
    ASSERT_EQ(lines.size(), 2u);
    const JournalLine& f = lines[0];
    EXPECT_EQ(f.at(ColQtyIn), "0");
    EXPECT_EQ(f.at(ColQtyOut), "4");
    EXPECT_EQ(f.at(ColFree), "0");
    EXPECT_EQ(f.at(ColCgstPer), "6.00");
    EXPECT_EQ(f.at(ColCgstAmt), "24.00");   // at the purchase rate 100, to the paisa
    EXPECT_EQ(f.at(ColAmount), "448");
    EXPECT_EQ(f.sourceVchId, sr.vchId);
    EXPECT_EQ(f.sourceSlNo, 1);

    // the purchase return takes the first line only
    Voucher pr = voucher(PurchaseReturn, {lines[0]}, 300);
    ASSERT_TRUE(store().save(pr).saved) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(pr.amount, 448);
    EXPECT_EQ(rowsAsText("SELECT SlNo, WaitingForPurchaseReturn FROM tblStockJournalDetail WHERE VchID = ? ORDER BY SlNo",
                         {sr.vchId}),
              (QStringList{"1|0", "2|1"}));
    EXPECT_EQ(waitingReturnLines(db, {}, calc).size(), 1u);
    // a second return of the same line is refused
    Voucher again = voucher(PurchaseReturn, {lines[0]}, 300);
    const SaveOutcome o = store().save(again);
    EXPECT_FALSE(o.saved);
    EXPECT_TRUE(o.refusal.message.contains("no longer waiting")) << o.refusal.message.toStdString();

    // reopened, the line keeps its source; re-saved, the marks stay as they were
    Voucher reopened = *store().load(pr.vchId);
    EXPECT_EQ(reopened.lines[0].sourceVchId, sr.vchId);
    ASSERT_TRUE(store().save(reopened).saved) << prompts->last().toStdString();
    EXPECT_EQ(waitingReturnLines(db, {}, calc).size(), 1u);
    // deleted, the sales-return line waits again
    ASSERT_TRUE(store().deleteEntry(reopened));
    EXPECT_EQ(waitingReturnLines(db, {}, calc).size(), 2u);
}

TEST_P(StockJournalFlowTest, ASalesReturnTakenBackToTheSupplierCannotBeChangedOrDeleted)
{
    addBatch(1, 1, "B1", 50);
    addBatch(2, 2, "C1", 50);
    Voucher sr = voucher(SalesReturn, {line(1, "B1", 4, 0, 0, 100), line(2, "C1", 2, 0, 0, 50)});
    sr.returnMode = 1;
    ASSERT_TRUE(store().save(sr).saved);
    StockJournalCalc calc(32);
    auto lines = waitingReturnLines(db, {}, calc);
    ASSERT_EQ(lines.size(), 2u);
    Voucher pr = voucher(PurchaseReturn, {lines[1]}, 300);
    ASSERT_TRUE(store().save(pr).saved) << prompts->last().toStdString();
    const QStringList before = snapshot();

    // Changing the sales return (its first line dropped, so the second moves
    // up) or deleting it would leave the purchase return pointing at lines
    // that are gone: both are refused and nothing changes.
    Voucher changed = *store().load(sr.vchId);
    changed.lines.erase(changed.lines.begin());
    const SaveOutcome o = store().save(changed);
    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.refusal.message.toStdString(), "This Sales Return (No 1) has lines already returned to the supplier by Purchase "
                               "Return No 1. It cannot be changed now; delete that purchase return first.");
    EXPECT_EQ(snapshot(), before);
    Voucher stored = *store().load(sr.vchId);
    EXPECT_FALSE(store().deleteEntry(stored));
    EXPECT_EQ(prompts->last().toStdString(), "This Sales Return (No 1) has lines already returned to the supplier by Purchase "
                               "Return No 1. It cannot be deleted now; delete that purchase return first.");
    EXPECT_EQ(snapshot(), before);

    // Once the purchase return is deleted the sales return is free again.
    ASSERT_TRUE(store().deleteEntry(*store().load(pr.vchId)));
    changed = *store().load(sr.vchId);
    changed.lines.erase(changed.lines.begin());
    ASSERT_TRUE(store().save(changed).saved) << prompts->last().toStdString();
    EXPECT_EQ(rowsAsText("SELECT SlNo, ItemID, WaitingForPurchaseReturn FROM tblStockJournalDetail WHERE VchID = ?",
                         {sr.vchId}),
              QStringList{"1|2|1"});
    ASSERT_TRUE(store().deleteEntry(*store().load(sr.vchId)));
    EXPECT_EQ(count("tblStockJournal"), 0);
    EXPECT_DOUBLE_EQ(qoh(1, "B1"), 50);
}

TEST_P(StockJournalFlowTest, NegativeBatchesAreRaisedFromTheItemsOtherBatches)
{
    addBatch(1, 1, "NEG", -7);
    addBatch(2, 1, "FIVE", 5);
    addBatch(3, 1, "FOUR", 4);
    addBatch(4, 2, "ONLY", -2);
    const NegativeFill f = negativeBatchLines(db, "#0.00");
    EXPECT_TRUE(f.skipped.isEmpty());
    QStringList got;
    for (const JournalLine& l : f.lines)
        got << QString("%1|%2|%3|%4").arg(l.at(ColItem), l.at(ColBatch), l.at(ColQtyIn), l.at(ColQtyOut));
    // item 2 has nothing to take from: no lines, no message
    EXPECT_EQ(got, (QStringList{"A1|NEG|5|0", "A1|FIVE|0|5", "A1|NEG|2|0", "A1|FOUR|0|2"}));
    EXPECT_EQ(f.lines[0].at(ColCgstPer), "6.00");

    Voucher v = voucher(ReceiptNote, f.lines);
    for (auto& l : v.lines) l.set(ColAmount, "0");
    ASSERT_TRUE(store().save(v).saved) << prompts->last().toStdString();
    EXPECT_DOUBLE_EQ(qoh(1, "NEG"), 0);
    EXPECT_DOUBLE_EQ(qoh(1, "FIVE"), 0);
    EXPECT_DOUBLE_EQ(qoh(1, "FOUR"), 2);
    EXPECT_DOUBLE_EQ(db::toDouble(db.scalar("SELECT SUM(QOH) FROM VwStockQty WHERE ItemID = 1")), 2);
    EXPECT_DOUBLE_EQ(batchQty(1, "NEG"), 0);

    // a second negative batch of an item waits for the next run
    addBatch(21, 2, "MORE", 9);
    addBatch(22, 2, "ALSO", -1);
    const NegativeFill g = negativeBatchLines(db, "#0.00");
    EXPECT_EQ(g.skipped, "Item B2, ");
    EXPECT_EQ(g.lines.size(), 2u);
}

TEST_P(StockJournalFlowTest, PrintRecord)
{
    db.exec("UPDATE tblItemMaster SET HSNCode = '3004' WHERE ItemID = 1");
    struct Case {
        const char* name;
        int mode;
        QString purchIncl, salesIncl, medicine, batch;
        QString rate, expiry;
    } cases[] = {
        {"purchase return, inclusive purchase rate", PurchaseReturn, "YES", "NO", "NO", "B1", "100.00", "06/27"},
        {"a medicine keeps its rate", PurchaseReturn, "YES", "NO", "YES", "B1", "112.00", "06/27"},
        {"sales return at its inclusive sales rate", SalesReturn, "NO", "YES", "NO", "B1", "100.00", "06/27"},
        {"sales return: the purchase flag does not count", SalesReturn, "YES", "NO", "NO", "B1", "112.00", "06/27"},
        {"no batch", ReceiptNote, "NO", "NO", "NO", "N", "112.00", ""},
    };
    for (const Case& c : cases) {
        JournalLine l = line(1, c.batch, 0, 2, 0, 112);
        l.set(ColSRate, "112");
        l.set(ColPurchRateIncl, c.purchIncl);
        l.set(ColSalesRateIncl, c.salesIncl);
        l.set(ColMedicine, c.medicine);
        Voucher v = voucher(c.mode, {l, line(2, "C1", 0, 1, 0, 10), line(2, "C2", 0, 1, 0, 10)});
        printing::BillPrintRecord r;
        FillPrintRecord(db, v, {kindOfMode(c.mode), "Kerala", ""}, r);
        EXPECT_EQ(r.TaxPer[1], "12") << c.name;
        EXPECT_EQ(r.Rate[1], c.rate) << c.name;
        EXPECT_EQ(r.ExpiryDate[1], c.expiry) << c.name;
        EXPECT_EQ(r.Batch[1], c.batch == "N" ? "" : c.batch) << c.name;
        EXPECT_EQ(r.BatchCode[1], c.batch) << c.name;
        EXPECT_EQ(r.ItemCount, 3) << c.name;
        EXPECT_EQ(r.HSNCode[1], "3004") << c.name;
        EXPECT_EQ(r.VchTitle, kindOfMode(c.mode).toUpper()) << c.name;
        EXPECT_EQ(r.CashBill, "CREDIT") << c.name;
    }
    EXPECT_EQ(printName("FLEXI-PRINT", "Purchase Return"), "FLEXI-PRINT-Purchase Return");
    EXPECT_EQ(printedReportOf(SalesReturn), "rptReturns");
    EXPECT_EQ(printedReportOf(PurchaseReturn), "rptExpiredStock");
    EXPECT_EQ(printedReportOf(DeliveryNote), "rptPurchaseBill");
}

// Each stock voucher on the dot-matrix printer, read back from the bytes
// sent: it is titled as what it is (a sales return is the GST credit note, a
// purchase return the debit note), every line total has its paise, and the
// footer names the lines' value, the taxes, the expense and the discount,
// which add up to the voucher's total printed under them and in words.
TEST_P(StockJournalFlowTest, DotMatrixVouchersPrintTheirTitleAndAFooterThatAddsUp)
{
    printing::MemoryRawPrinter sink;
    printing::setRawPrinter(&sink);
    gLogin().gCompanyName = "Sree Medical Distributors";
    const struct {
        int mode;
        const char* title;
        const char* number;
        double discount;
    } cases[] = {{SalesReturn, "Credit Note", "Credit Note No", 0},
                 {PurchaseReturn, "Debit Note", "Debit Note No", 250.25},
                 {DeliveryNote, "Delivery Note", "Note No", 0},
                 {ReceiptNote, "Receipt Note", "Note No", 0}};
    for (const auto& c : cases) {
        const bool out = c.mode == DeliveryNote || c.mode == PurchaseReturn;
        std::vector<JournalLine> lines;
        for (int i = 0; i < 60; ++i)
            lines.push_back(line(1 + i % 2, "B1", out ? 0 : 11 + i % 3, out ? 11 + i % 3 : 0, 0,
                                 108975.31 + i * 0.37));
        Voucher v = voucher(c.mode, lines);
        v.otherExp = "1234.50";
        v.discount = QString::number(c.discount, 'f', 2);
        StockJournalCalc(32).CalculateAmount(v);
        printing::BillPrintRecord& r = printing::gBillPrint();
        FillPrintRecord(db, v, {kindOfMode(c.mode), "Kerala", ""}, r);
        sink.jobs.clear();
        printing::BillPrintOptions o;
        o.autoPrint = true;
        printing::PrintBillText(printName("DOS-PRINT", kindOfMode(c.mode)), o);
        ASSERT_FALSE(sink.jobs.isEmpty()) << c.title;
        const QString page = testescp::plainText(sink.jobs.back().data);
        const std::string where = std::string(c.title) + "\n" + page.toStdString();
        EXPECT_FALSE(page.contains("Tax Invoice")) << where;
        EXPECT_FALSE(page.contains("Invoice No")) << where;
        EXPECT_TRUE(page.contains(QRegularExpression("\\n\\s+" + QString(c.title) + "\\s*\\r?\\n"))) << where;
        EXPECT_TRUE(page.contains(QRegularExpression("\\n" + QString(c.number) + "\\s+: 1\\s"))) << where;
        // The footer: each caption and its figure, up to the amount in words.
        QVector<std::pair<QString, double>> terms;
        static const QRegularExpression row("([A-Za-z]+(?: [A-Za-z]+)*)\\s+:\\s+(-?[0-9]+\\.[0-9]{2})(?![0-9])");
        bool inFooter = false;
        double lineTotals = 0;
        int printedLines = 0;
        for (const QString& l : page.split('\n')) {
            if (l.contains(QRegularExpression("^\\s*Tax%\\s+Taxable"))) inFooter = true;
            if (l.contains("In words")) {
                EXPECT_TRUE(l.simplified().contains(printing::BillAmountInWords(v.amount).simplified())) << where;
                break;
            }
            if (!inFooter) {
                // An item line: its serial number first, its total last, in paise.
                const auto m = QRegularExpression("^\\s*(\\d+)\\s+Item .*\\s(\\d+\\.\\d\\d)\\s*$").match(l);
                if (m.hasMatch()) {
                    ++printedLines;
                    lineTotals += m.captured(2).toDouble();
                }
                continue;
            }
            for (auto it = row.globalMatch(l); it.hasNext();) {
                const auto m = it.next();
                terms.push_back({m.captured(1), m.captured(2).toDouble()});
            }
        }
        EXPECT_EQ(printedLines, 60) << where;
        ASSERT_FALSE(terms.isEmpty()) << where;
        EXPECT_EQ(terms.back().first, "Total Amount") << where;
        EXPECT_NEAR(terms.back().second, v.amount, 0.005) << where;
        double sum = 0, taxes = 0;
        QStringList captions;
        for (int i = 0; i + 1 < terms.size(); ++i) {
            sum += terms[i].second;
            captions << terms[i].first;
            if (terms[i].first == "CGST" || terms[i].first == "SGST") taxes += terms[i].second;
        }
        EXPECT_NEAR(sum, v.amount, 0.005) << where;
        EXPECT_NEAR(terms.front().second + taxes, lineTotals, 0.005) << "the value and its taxes are the lines' totals";
        EXPECT_TRUE(captions.contains("Other Expense")) << where;
        EXPECT_EQ(captions.contains("Less Discount"), c.discount > 0) << where;
        EXPECT_NEAR(lineTotals + 1234.50 - c.discount, v.amount, 0.005) << where;
    }
    printing::closeTextPrintWindow();
    printing::setRawPrinter(nullptr);
}

TEST_P(StockJournalFlowTest, AnySequenceKeepsEveryBatchEqualToItsLiveDocuments)
{
    for (int b = 1; b <= 3; ++b) addBatch(b, 1, "B" + QString::number(b), 0);
    db.exec("DELETE FROM tblStockHistory");
    std::mt19937 rng(35);
    std::vector<qint64> live;
    StockJournalCalc calc(32);
    for (int step = 0; step < 40; ++step) {
        const int op = live.empty() ? 0 : int(rng() % 3);
        if (op == 0) {
            const int mode = ReceiptNote + int(rng() % 4);
            const bool out = mode == DeliveryNote || mode == PurchaseReturn;
            std::vector<JournalLine> lines;
            for (int i = 0, n = 1 + int(rng() % 3); i < n; ++i) {
                const double q = double(rng() % 5), fr = double(rng() % 2);
                lines.push_back(line(1, "B" + QString::number(1 + rng() % 3), out ? 0 : q, out ? q : 0, fr, 10));
            }
            Voucher v = voucher(mode, lines, mode == PurchaseReturn ? 300 : 200);
            v.returnMode = mode == SalesReturn ? int(rng() % 2) : 0;
            if (store().save(v).saved) live.push_back(v.vchId);
        } else {
            const size_t k = rng() % live.size();
            Voucher v = *store().load(live[k]);
            if (op == 1) {
                const bool out = v.mode == DeliveryNote || v.mode == PurchaseReturn;
                calc.typed(v, 0, out ? ColQtyOut : ColQtyIn, QString::number(1 + rng() % 6));
                ASSERT_TRUE(store().save(v).saved) << prompts->last().toStdString();
            } else {
                ASSERT_TRUE(store().deleteEntry(v)) << prompts->last().toStdString();
                live.erase(live.begin() + long(k));
            }
        }
        // the quantity on hand of each batch is what its live documents' lines say
        const auto diff = db.rows(
            "SELECT q.Batch, q.QOH, (SELECT COALESCE(SUM(CASE WHEN d.QtyIN > 0 OR (d.QtyOut = 0 AND j.VchType IN "
            "('Receipt Note', 'Sales Return')) OR j.VchType = 'Sales Return' THEN d.QtyIN + d.QtyOut + d.Free "
            "ELSE -(d.QtyIN + d.QtyOut + d.Free) END), 0) FROM tblStockJournalDetail d INNER JOIN tblStockJournal j "
            "ON j.VchID = d.VchID WHERE d.ItemID = q.ItemID AND d.Batch = q.Batch AND COALESCE(j.blnNonSaleable, 0) = 0) "
            "FROM VwStockQty q WHERE q.ItemID = 1");
        for (const auto& r : diff)
            ASSERT_DOUBLE_EQ(db::toDouble(r[1]), db::toDouble(r[2])) << "step " << step << " batch " << db::toText(r[0]).toStdString();
        const double batchRows = db::toDouble(db.scalar("SELECT SUM(Qty) FROM tblStock WHERE ItemID = 1"));
        // the batch rows are the stock ledger's balance, free goods included
        const double ledger = db::toDouble(db.scalar(
            "SELECT COALESCE(SUM(COALESCE(QtyIN, 0) - COALESCE(QtyOut, 0)), 0) FROM tblStockHistory WHERE ItemID = 1"));
        ASSERT_DOUBLE_EQ(batchRows, ledger) << "step " << step;
    }
}

// A delivery note of this window billed by the sales window.
class StockNoteToSalesTest : public SalesSaveDbTest {};
VARNOK_DB_TEST(StockNoteToSalesTest);

TEST_P(StockNoteToSalesTest, ADeliveryNoteIsBilledOnceAndReleasedWhenTheBillIsCancelled)
{
    addItem(1, "A");
    addBatch(1, 1, "B1", QDate(2027, 6, 30), 100);
    Voucher v;
    v.mode = DeliveryNote;
    v.vchNo = "1";
    v.vchDate = QDate(2025, 4, 5);
    v.ledgerId = 200;
    JournalLine l = stockLine(1, "B1", 0, 3, 0, 40);
    l.set(ColSRate, "100");
    l.set(ColMrp, "112");
    l.set(ColPtr, "45");
    StockJournalCalc(32).computeLine(l, DeliveryNote, ColQtyOut);
    v.lines = {l};
    StockJournalStore s(db, StoreSettings{});
    ASSERT_TRUE(s.save(v).saved) << prompts->last().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Delivery Note' AND QtyOut = 3"), 1);

    const auto notes = sales::openDeliveryNotes(db, 200);
    ASSERT_EQ(notes.size(), 1);
    EXPECT_EQ(notes[0].id, v.vchId);
    sales::MemoryLineTable t(1);
    ASSERT_EQ(sales::loadDeliveryNoteLines(db, {v.vchId}, t, calc), 1);
    EXPECT_EQ(t.cell(1, sales::ColBatch), "B1");
    sales::SalesBillHeader h = header("Sales", 1, 200);
    h.fromDeliveryNote = true;
    h.tickedNotes = {v.vchId};
    h.noteIds = sales::noteIdList(h.tickedNotes);
    t.setCell(1, sales::ColQoh, "100");
    ASSERT_TRUE(saveBill(h, t)) << prompts->last().toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockHistory WHERE VchType = 'Sales'"), 0) << "no second movement";
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockJournal WHERE ProcessedToSales = 1"), 1);
    EXPECT_TRUE(sales::openDeliveryNotes(db, 200).isEmpty());
    // the processed note cannot be deleted
    Voucher processed = *s.load(v.vchId);
    EXPECT_FALSE(s.deleteEntry(processed));
    ASSERT_TRUE(sales::DeleteEntry(db, h.invId, true));
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblStockJournal WHERE ProcessedToSales = 1"), 0);
    EXPECT_EQ(sales::openDeliveryNotes(db, 200).size(), 1);
}

// Two workstations saving delivery notes at once.
constexpr int kNotesPerWorkerPg = 300;
constexpr int kNotesPerWorkerSqlite = 60;

class StockConcurrencyTest : public StockDbTest {};
VARNOK_DB_TEST(StockConcurrencyTest);

TEST_P(StockConcurrencyTest, TwoWorkstationsSavingDeliveryNotesTakeNoIdOrNumberTwice)
{
    const int perWorker = isPg() ? kNotesPerWorkerPg : kNotesPerWorkerSqlite;
    addItem(1, "A1");
    addParty(200, "RAVI");
    addBatch(1, 1, "SHARED", 100000);
    QList<QProcess*> workers;
    for (int w = 1; w <= 2; ++w)
        workers << testsupport::startWorker("StockWorker.SaveNotes", dbName,
                                            isPg() ? QString() : server->config().sqliteFolder(), w, perWorker);
    testsupport::finishWorkers(workers, 600000);
    const int notes = 2 * perWorker;
    EXPECT_EQ(count("tblStockJournal"), notes);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT VchID) FROM tblStockJournal")), notes);
    EXPECT_EQ(db::toInt(db.scalar("SELECT COUNT(DISTINCT VchNo) FROM tblStockJournal")), notes);
    EXPECT_EQ(db::toInt(db.scalar("SELECT MAX(VchID) FROM tblStockJournal")), notes);
    EXPECT_EQ(count("tblStockJournalDetail"), notes);
    EXPECT_DOUBLE_EQ(qoh(1, "SHARED"), 100000 - 2.0 * notes);
    EXPECT_DOUBLE_EQ(batchQty(1, "SHARED"), 100000 - 2.0 * notes);
}

// One workstation keeps taking a non-saleable sales return back to the
// supplier and deleting that purchase return again while another keeps saving
// the sales return again: whatever order the saves meet in, every purchase
// return line points at a stored sales-return line of its item that is no
// longer waiting, and every other line still waits.
TEST_P(StockConcurrencyTest, ASalesReturnSavedAgainWhileItIsTakenBackLeavesNoLineDangling)
{
    const int rounds = isPg() ? 40 : 20;
    addItem(1, "A1");
    addItem(2, "A2");
    addParty(200, "RAVI");
    addParty(300, "SUPP", "SUPPLIER");
    addBatch(1, 1, "B1", 100);
    addBatch(2, 2, "C1", 100);
    Voucher sr = voucher(SalesReturn, {line(1, "B1", 4, 0, 0, 100), line(2, "C1", 2, 0, 0, 50)});
    sr.returnMode = 1;
    ASSERT_TRUE(store().save(sr).saved);
    ASSERT_EQ(sr.vchId, 1);   // the worker saves it again by this id
    auto number = [&](const QString& sql) { return db::toInt(db.scalar(sql)); };
    QList<QProcess*> workers;
    // worker 1 takes the return back, worker 2 saves the sales return again
    for (int w = 1; w <= 2; ++w)
        workers << testsupport::startWorker("ReturnWorker.Race", dbName,
                                            isPg() ? QString() : server->config().sqliteFolder(), w, rounds);
    testsupport::finishWorkers(workers, 600000);
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblStockJournalDetail p JOIN tblStockJournal h ON h.VchID = p.VchID "
                    "WHERE h.VchType = 'Purchase Return' AND NOT EXISTS (SELECT 1 FROM tblStockJournalDetail s "
                    "WHERE s.VchID = p.SourceVchID AND s.SlNo = p.SourceSlNo AND s.ItemID = p.ItemID "
                    "AND s.WaitingForPurchaseReturn = 0)"),
              0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblStockJournalDetail s WHERE s.VchID = " + QString::number(sr.vchId) +
                    " AND s.WaitingForPurchaseReturn = 0 AND NOT EXISTS (SELECT 1 FROM tblStockJournalDetail p "
                    "WHERE p.SourceVchID = s.VchID AND p.SourceSlNo = s.SlNo)"),
              0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblStockJournalDetail WHERE VchID = " + QString::number(sr.vchId)), 2);
}

// Two stations at the same moments, on one item from two batches: one saves
// a stored voucher again, the other saves new ones. Each save sets the item's
// last rates, so each takes the item for update at once: holding it shared
// first and changing it later made the two wait on each other (the row
// against the stock ledger's id lock) until the server broke the deadlock and
// the save was tried again a second later.
TEST_P(StockConcurrencyTest, TwoStationsSavingVouchersOfOneItemNeverDeadlock)
{
    if (!isPg()) GTEST_SKIP() << "SQLite's write transaction holds the whole database: no row locks to meet on";
    addItem(1, "A1");
    addParty(200, "RAVI");
    addBatch(1, 1, "B1", 1000);
    addBatch(2, 1, "B2", 1000);
    stock::Voucher stored = voucher(DeliveryNote, {line(1, "B1", 0, 2, 0, 10)});
    ASSERT_TRUE(store().save(stored).saved);
    auto deadlocks = [&] {
        return db::toInt(
            db.scalar("SELECT deadlocks FROM pg_stat_database WHERE datname = current_database()"));
    };
    const int before = deadlocks();
    const int rounds = 30;
    const QMap<QString, QString> env = testsupport::raceEnv(150);
    QList<QProcess*> workers;
    for (int w = 1; w <= 2; ++w)
        workers << testsupport::startWorker("ResaveWorker.Race", dbName, QString(), w, rounds, env);
    testsupport::finishWorkers(workers, 600000);
    EXPECT_EQ(deadlocks() - before, 0);
    EXPECT_DOUBLE_EQ(batchQty(1, "B1"), 998);
    EXPECT_DOUBLE_EQ(batchQty(1, "B2"), 1000 - 2.0 * rounds);
}

// A new delivery note of two of item 1 from `batch` to party 200, as the
// workers save it.
Voucher workerNote(const QString& batch)
{
    Voucher v;
    v.mode = DeliveryNote;
    v.vchNo = "1";
    v.vchDate = QDate(2025, 4, 10);
    v.ledgerId = 200;
    v.lines = {stockLine(1, batch, 0, 2, 0, 10)};
    return v;
}

// Worker 1 saves stored voucher 1 again, unchanged; worker 2 saves a new
// delivery note from batch B2; once in each slot.
class ResaveWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        const int rounds = testsupport::workerDocuments();
        db::Database db = testsupport::openWorkerCompany();
        StockJournalStore store(db, StoreSettings{});
        for (int i = 1; i <= rounds; ++i) {
            Voucher v = workerNote("B2");
            if (testsupport::workerNo() == 1) {
                const auto stored = store.load(1);
                ASSERT_TRUE(stored.has_value());
                v = *stored;
            }
            testsupport::waitForSlot(i);
            ASSERT_TRUE(store.save(v).saved) << "round " << i << ": " << prompts->last().toStdString();
        }
        gLogin().gAdoConnection = db::Database();
    }
};

[[maybe_unused]] const bool kResaveWorkerRegistered = testsupport::registerWorker<ResaveWorker>("ResaveWorker", "Race");

class ReturnWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        const int rounds = testsupport::workerDocuments();
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        StockJournalStore store(db, StoreSettings{});
        StockJournalCalc calc(0);
        for (int i = 1; i <= rounds; ++i) {
            if (testsupport::workerNo() == 1) {
                const auto lines = waitingReturnLines(db, {}, calc);
                if (lines.empty()) continue;
                Voucher pr;
                pr.mode = PurchaseReturn;
                pr.vchNo = "1";
                pr.vchDate = QDate(2025, 4, 11);
                pr.ledgerId = 300;
                pr.lines = lines;
                calc.CalculateAmount(pr);
                if (!store.save(pr).saved || i == rounds) continue;
                const auto stored = store.load(pr.vchId);
                ASSERT_TRUE(stored.has_value());
                store.deleteEntry(*stored);
            } else {
                const auto stored = store.load(1);
                ASSERT_TRUE(stored.has_value());
                Voucher v = *stored;
                store.save(v);   // refused while a purchase return holds its lines
            }
        }
        gLogin().gAdoConnection = db::Database();
    }
};

[[maybe_unused]] const bool kReturnWorkerRegistered = testsupport::registerWorker<ReturnWorker>("ReturnWorker", "Race");

class StockWorker : public ::testing::Test {
public:
    void TestBody() override
    {
        ScopedPrompter prompts;
        const int notes = testsupport::workerDocuments();
        db::Database db = testsupport::openWorkerDatabase();
        gLogin().gAdoConnection = db;
        gLogin().gAccessLevel.clear();
        StockJournalStore store(db, StoreSettings{});
        for (int i = 1; i <= notes; ++i) {
            Voucher v = workerNote("SHARED");
            ASSERT_TRUE(store.save(v).saved) << "note " << i << ": " << prompts->last().toStdString();
        }
        EXPECT_TRUE(prompts->texts().isEmpty()) << prompts->last().toStdString();
        gLogin().gAdoConnection = db::Database();
    }
};

[[maybe_unused]] const bool kWorkerRegistered = testsupport::registerWorker<StockWorker>("StockWorker", "SaveNotes");

} // namespace
