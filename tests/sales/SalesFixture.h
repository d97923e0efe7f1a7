/*
 * Seeds the test database with items, stock, bills, orders and delivery notes. The helpers insert
 * rows through `db`, binding values by position, and do not check that the ids agree, so a test
 * has to use the same item id and batch name across its calls. Sale lines and delivery notes are
 * written for batch B1, so stock meant to match them needs that batch name. SetUp must have run
 * first, as it prepares the database and sets the global date and state code.
 */
#pragma once
// Small data helpers for the sales bill tests.

#include "core/Globals.h"
#include "support/DbTest.h"

#include <tuple>
#include <vector>

class SalesDbTest : public DbTest {
protected:
    // A derived fixture that runs SQL after this call must test IsSkipped() first. The assignments
    // here touch only globals, so they need no such check.
    void SetUp() override
    {
        DbTest::SetUp();
        // Same day as the default date of addSale.
        gLogin().gAppDate = QDate(2025, 4, 10);
        gSettings().gStateCode = 32;
    }
    // An item with GST 6 + 6 (IGST 12), cess 1, flood cess 1, GSTPER 5, CSTPER 2.
    void addItem(qint64 id, const QString& code, double mrp = 112, double prate = 40)
    {
        // `mrp` is bound twice, so the item's SRate equals its MRP, flagged as tax inclusive.
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, MRP, PRate, SRate, "
                "RateInclusive, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer, FloodCessPer, GSTPER, "
                "CSTPER, BlnTaxONMRP, BlnMedicine, SRatePercentage, ActiveStatus) "
                "VALUES (?, ?, ?, ?, ?, ?, 1, 6, 6, 12, 1, 1, 5, 2, 1, 1, 10, 1)",
                {id, code, "Item " + code, mrp, prate, mrp});
    }
    // A batch with stock: the batch row and one stock-ledger row in.
    void addBatch(qint64 stockId, qint64 itemId, const QString& batch, const QDate& expiry, double qty,
                  double srate = 50, double prate = 40, double ptr = 45, double mrp = 112)
    {
        // The bind order (prate, srate, mrp, ptr) differs from the parameter order (srate, prate,
        // ptr, mrp).
        db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, "
                "MfgDate) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {stockId, itemId, batch, expiry, qty, prate, srate, mrp, ptr, QDate(2024, 1, 1)});
        // `stockId` also serves as the ledger row's id, and `qty` goes into both rows so that
        // batch and ledger agree.
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, "
                "Expiry, QtyIN, QtyOut, FreeQtyIn, FreeQtyOut, blnNonSaleable) "
                "VALUES (?, ?, 'Purchase', 1, ?, ?, ?, ?, 0, 0, 0, 0)",
                {stockId, QDate(2025, 1, 1), itemId, batch, expiry, qty});
    }
    void addSale(qint64 invId, const QString& kind, qint64 autoNum, const QDate& date = QDate(2025, 4, 10),
                 qint64 ledgerId = 100, int cancelled = 0, int petty = 1)
    {
        db.exec("INSERT INTO tblSales (InvId, InvNo, AutoNum, InvDate, VchType, LedgerId, Cancelled, "
                "blnPetty) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                {invId, QString::number(autoNum), autoNum, date, kind, ledgerId, cancelled, petty});
    }
    void addSaleLine(qint64 invId, qint64 itemId, double rate, double qty)
    {
        // The serial number is fixed at 1, which suits bills of one line.
        db.exec("INSERT INTO tblSalesItem (slno, InvID, ItemId, Qty, Rate, Batch, PTR, MRP, FREE) "
                "VALUES (1, ?, ?, ?, ?, 'B1', 45, 112, 0)",
                {invId, itemId, qty, rate});
    }
    // A sales order of customer 200; lines (item, ordered, balance) at rate 100.
    void addOrder(qint64 id, const std::vector<std::tuple<qint64, double, double>>& lines)
    {
        db.exec("INSERT INTO tblOrder (InvId, InvNo, VchType, MOP, LedgerId, SalesManID, BlnProcessed) "
                "VALUES (?, ?, 'SalesOrder', 'Credit', 200, 1, 0)",
                {id, QString("SO%1").arg(id)});
        int sl = 0;
        // Line (1, 10, 4) stores Qty 10, BalQty 4 and Amount 1000: the amount follows the ordered
        // quantity, not the balance.
        for (const auto& [item, qty, bal] : lines)
            db.exec("INSERT INTO tblOrderItem (SlNo, InvID, ItemId, Qty, BalQty, Rate, Amount, BlnProcessed) "
                    "VALUES (?, ?, ?, ?, ?, 100, ?, 0)",
                    {++sl, id, item, qty, bal, qty * 100});
    }
    // A delivery note of customer 200 from batch B1 (lines: item, quantity).
    void addNote(qint64 id, const QDate& date, const std::vector<std::pair<qint64, double>>& lines)
    {
        db.exec("INSERT INTO tblStockJournal (VchID, VchNo, VchType, VchDate, LedgerID, ProcessedToSales) "
                "VALUES (?, ?, 'Delivery Note', ?, 200, 0)",
                {id, QString::number(id), date});
        int sl = 0;
        for (const auto& [item, qty] : lines)
            db.exec("INSERT INTO tblStockJournalDetail (VchID, SlNo, ItemID, Batch, Expiry, QtyOut, Free, PTR, SRate, "
                    "MRP, PRate, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer) VALUES (?, ?, ?, 'B1', ?, ?, 0, 45, 100, 112, 40, "
                    "6, 6, 0)",
                    {id, ++sl, item, QDate(2027, 6, 30), qty});
    }
};
