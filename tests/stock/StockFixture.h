/*
 * Builds the data for the stock journal tests, both in memory and in the test database, and reads
 * the results back as plain values. A line starts as cell texts from stockLine, goes into a
 * voucher, and is worked out by StockJournalCalc line by line before the voucher's totals. The
 * StockDbTest fixture adds the rows such a voucher refers to, opens a store on the same database
 * and turns the tables into text for comparison. State code 32 runs through the settings,
 * calculators, vouchers and store, so a change to it has to be made in all of them.
 */
#pragma once
// Small data helpers for the stock journal tests.

#include "core/Globals.h"
#include "stock/StockJournalCalc.h"
#include "stock/StockJournalStore.h"
#include "support/DbTest.h"

#include <QStringList>

// A line of item `item` from `batch`: quantities, free goods, the purchase and
// sales rate (PTR and MRP follow it), GST 6 + 6.
inline stock::JournalLine stockLine(qint64 item, const QString& batch, double in, double out, double free,
                               double rate)
{
    stock::JournalLine l;
    l.itemId = item;
    // The name is built from the id, while addItem builds it from the code: item 1 with code PA1
    // reads "Item 1" here and "Item PA1" in tblItemMaster.
    l.set(stock::ColItem, "Item " + QString::number(item));
    l.set(stock::ColBatch, batch);
    // The same day as the expiry addBatch stores, 30 June 2027, so a line and its batch row agree.
    l.set(stock::ColExpiry, "30/Jun/27");
    l.set(stock::ColQtyIn, stock::plainNumber(in));
    l.set(stock::ColQtyOut, stock::plainNumber(out));
    l.set(stock::ColFree, stock::plainNumber(free));
    l.set(stock::ColPRate, stock::plainNumber(rate));
    // A rate of 50 gives a PTR of 55 and, two lines down, an MRP of 100.
    l.set(stock::ColPtr, stock::plainNumber(rate * 1.1));
    l.set(stock::ColSRate, stock::plainNumber(rate));
    l.set(stock::ColMrp, stock::plainNumber(rate * 2));
    l.set(stock::ColCgstPer, "6");
    l.set(stock::ColSgstPer, "6");
    for (int c : {stock::ColSalesRateIncl, stock::ColPurchRateIncl, stock::ColAddTax}) l.set(c, "NO");
    l.set(stock::ColMedicine, "YES");
    return l;
}

// A sales or purchase return in GST of one line to or from `party`, worked
// out as the window does, on credit.
inline stock::Voucher gstReturn(int mode, qint64 party, const QString& gstin, const QDate& date, stock::JournalLine line)
{
    stock::Voucher v;
    v.mode = mode;
    v.vchNo = "1";
    v.vchDate = date;
    v.ledgerId = party;
    v.party = "Party " + QString::number(party);
    v.mop = "Credit";
    v.stateId = 32;
    v.taxMode = stock::TaxGST;
    v.partyGstin = gstin;
    v.lines = {std::move(line)};
    stock::StockJournalCalc c(32);
    // The line must be worked out before CalculateAmount takes the voucher. A sales return brings
    // goods in, so it passes the quantity-in column; any other mode passes quantity out.
    c.computeLine(v.lines[0], mode, mode == stock::SalesReturn ? stock::ColQtyIn : stock::ColQtyOut);
    c.CalculateAmount(v);
    return v;
}

class StockDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only ends that function, so it has to be checked here before
        // going on.
        if (IsSkipped()) return;
        // These settings are shared outside the fixture, so they are set again for every test. The
        // working date is also the date voucher() uses.
        gLogin().gAppDate = QDate(2025, 4, 10);
        gLogin().gAccessLevel.clear();
        gSettings().gStateCode = 32;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gQtyFormat = "#0.00";
        gSettings().gBlnMfgDate = false;
    }
    // An item with GST 6 + 6 (IGST 12), GSTPER 5, CSTPER 2, cess 0.
    void addItem(qint64 id, const QString& code, qint64 mnf = 0)
    {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, MRP, PRate, SRate, PtR, RateInclusive, "
                "RateInclusivePurchase, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer, GSTPER, CSTPER, BlnMedicine, "
                "AddTaxTovalue, AddTaxTovalueSales, SRatePercentage, MnfID, ActiveStatus) "
                "VALUES (?, ?, ?, 1, 1, 1, 1, 0, 0, 6, 6, 12, 0, 5, 2, 1, 0, 0, 10, ?, 1)",
                {id, code, "Item " + code, mnf});
    }
    void addParty(qint64 lid, const QString& alias, const QString& group = "CUSTOMER", int stateId = 32,
                  const QString& gstin = {})
    {
        // The GSTIN is stored in the Fax column. CUSTOMER gets account group 10 and any other
        // group name gets 11.
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)",
                {lid, alias, alias, group, group == "CUSTOMER" ? 10 : 11, gstin, stateId});
    }
    // A batch with stock: the batch row and one stock-ledger row in.
    void addBatch(qint64 stockId, qint64 itemId, const QString& batch, double qty)
    {
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, MfgDate) "
                "VALUES (?, ?, ?, ?, ?, 40, 50, 112, 45, ?)",
                {stockId, itemId, batch, QDate(2027, 6, 30), qty, QDate(2024, 1, 1)});
        // The sign of the quantity picks the column: 6 is written as 6 in and 0 out, -4 as 0 in
        // and 4 out, while tblStock keeps the signed figure. RefId is 900 plus the stock id, so
        // batch 3 refers to 903.
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, Expiry, QtyIN, "
                "QtyOut, FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (?, ?, 'Purchase', ?, ?, ?, ?, ?, ?, 0, 0, 0)",
                {stockId, QDate(2025, 1, 1), 900 + stockId, itemId, batch, QDate(2027, 6, 30),
                 qty > 0 ? qty : 0.0, qty < 0 ? -qty : 0.0});
    }
    static stock::JournalLine line(qint64 item, const QString& batch, double in, double out, double free,
                                   double rate)
    {
        return stockLine(item, batch, in, out, free, rate);
    }
    // Fills a voucher in memory only: the party's ledger row, 200 by default, has to be added with
    // addParty if a test needs it. Tax mode and GSTIN keep the voucher's defaults, unlike in
    // gstReturn.
    stock::Voucher voucher(int mode, std::vector<stock::JournalLine> lines, qint64 party = 200,
                           const QString& mop = "Credit")
    {
        stock::Voucher v;
        v.mode = mode;
        v.vchNo = "1";
        v.vchDate = QDate(2025, 4, 10);
        v.ledgerId = party;
        v.party = "Party";
        v.mop = mop;
        v.stateId = 32;
        v.lines = std::move(lines);
        stock::StockJournalCalc c(32);
        // The quantity-in column is passed whatever the mode, and all lines are done before the
        // totals.
        for (auto& l : v.lines) c.computeLine(l, mode, stock::ColQtyIn);
        c.CalculateAmount(v);
        return v;
    }
    stock::StockJournalStore store(bool mfgRequired = false)
    {
        // State and amount format repeat the values from SetUp, as the store gets them as
        // arguments here.
        return stock::StockJournalStore(db, stock::StoreSettings{32, "#0.00", mfgRequired});
    }
    qint64 count(const QString& table) { return db::toInt(db.scalar("SELECT COUNT(*) FROM " + table)); }
    double batchQty(qint64 item, const QString& batch)
    {
        // Reads the quantity kept on the batch row itself, whereas qoh reads the one given by the
        // view VwStockQty. Both match on item and batch, not on expiry.
        return db::toDouble(db.scalar("SELECT Qty FROM tblStock WHERE ItemID = ? AND Batch = ?", {item, batch}));
    }
    double qoh(qint64 item, const QString& batch)
    {
        return db::toDouble(db.scalar("SELECT QOH FROM VwStockQty WHERE ItemID = ? AND Batch = ?", {item, batch}));
    }
    // The rows of a query, each as its cells' texts joined by "|".
    QStringList rowsAsText(const QString& sql, const db::Params& params = {})
    {
        QStringList out;
        for (const auto& r : db.rows(sql, params)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
            out << cells.join('|');
        }
        return out;
    }
    // Everything a stock voucher writes, for comparing two states.
    QStringList snapshot()
    {
        QStringList s;
        s << rowsAsText("SELECT VchID, VchNo, VchType, LedgerID, Amount, TaxAmt, MOP, ProcessedToSales, blnNonSaleable "
                        "FROM tblStockJournal ORDER BY VchID");
        s << rowsAsText("SELECT VchID, SlNo, ItemID, Batch, QtyIN, QtyOut, Free, Amount, TaxAmount, "
                        "WaitingForPurchaseReturn, SourceVchID, SourceSlNo FROM tblStockJournalDetail ORDER BY VchID, SlNo");
        // StockHisId sets the order but is not selected, so rows written again under new ids in
        // the same order still compare equal.
        s << rowsAsText("SELECT VchType, RefId, ItemID, Batch, QtyIN, QtyOut, FreeQtyIN, FreeQtyOUT, blnNonSaleable "
                        "FROM tblStockHistory ORDER BY StockHisId");
        // Batches at zero are left out, so a batch row emptied to 0 compares equal to no row at
        // all.
        s << rowsAsText("SELECT ItemID, Batch, Qty FROM tblStock WHERE Qty <> 0 ORDER BY ItemID, Batch");
        s << rowsAsText("SELECT TrType, DrLID, CrLID, AmountD, AmountC, RefNo FROM tblVoucher ORDER BY MainID, AmountD");
        s << rowsAsText("SELECT RefID, VchType, ChargeName, Amount FROM tblCharges ORDER BY RefID, ChargeName");
        return s;
    }
};
