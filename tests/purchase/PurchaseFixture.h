/*
 * Sets the login and settings values the purchase code reads, inserts items, suppliers and orders
 * with plain SQL, and builds bills in memory to hand to the store. The pieces fit together through
 * fixed values: orders and bills both name ledger 5001, and state 32 appears in the settings, in
 * the bill and in the store's calculation settings. SetUp inserts no rows of its own, supplier
 * 5001 included, so a test adds what it needs first and then reads the tables back through the
 * query helpers.
 */
#pragma once
// Small data helpers for the purchase bill tests.

#include "core/Globals.h"
#include "purchase/PurchaseStore.h"
#include "support/DbTest.h"

class PurchaseDbTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this check the rest would
        // still run for a skipped test.
        if (IsSkipped()) return;
        gLogin().gAppDate = QDate(2025, 4, 10);
        gLogin().gAccessLevel.clear();
        gSettings().gStateCode = 32;
        gSettings().gAmtFormat = "#0.00";
        gSettings().gBlnMfgDate = false;
    }
    // An item with GST 6 + 6 (IGST 12) and cess 1.
    void addItem(qint64 id, const QString& code, int rateInclusivePurchase = 0)
    {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, MRP, PRate, SRate, PtR, "
                "RateInclusive, RateInclusivePurchase, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, CessPer, "
                "Conversion, ActiveStatus) VALUES (?, ?, ?, 1, 1, 1, 1, 1, ?, 6, 6, 12, 1, 10, 1)",
                {id, code, "Item " + code, rateInclusivePurchase});
    }
    void addSupplier(qint64 lid, const QString& alias, const QString& gstin, int stateId)
    {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Fax, StateID) "
                "VALUES (?, ?, ?, 'SUPPLIER', 11, ?, ?)",
                {lid, "Supplier " + alias, alias, gstin, stateId});
    }
    // A purchase order with lines (item, ordered quantity, balance).
    void addOrder(qint64 id, const std::vector<std::tuple<qint64, double, double>>& lines)
    {
        // The amount of each line follows the ordered quantity and not the balance: 10 ordered
        // with 4 open at rate 5 is stored as 50.
        db.exec("INSERT INTO tblOrder (InvId, InvNo, AutoNumber, InvDate, VchType, MOP, Party, LedgerId) "
                "VALUES (?, ?, ?, ?, 'PurchaseOrder', 'Credit', 'Supplier A', 5001)",
                {id, "PO" + QString::number(id), id, QDate(2025, 4, 1)});
        int sl = 1;
        for (const auto& [item, qty, bal] : lines)
            db.exec("INSERT INTO tblOrderItem (SlNo, InvID, ItemId, Qty, BalQty, Rate, Amount) "
                    "VALUES (?, ?, ?, ?, ?, 5, ?)",
                    {sl++, id, item, qty, bal, qty * 5});
    }
    std::vector<double> balances(qint64 orderId)
    {
        std::vector<double> out;
        for (const auto& r : db.rows("SELECT BalQty FROM tblOrderItem WHERE InvID = ? ORDER BY SlNo", {orderId}))
            out.push_back(db::toDouble(r[0]));
        return out;
    }
    // The rows of a query, each as its cells' texts joined by "|".
    QStringList rowsAsText(const QString& sql, const db::Params& params)
    {
        QStringList out;
        for (const auto& r : db.rows(sql, params)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) cells << db::toText(r[i]);
            out << cells.join('|');
        }
        return out;
    }
    static purchase::PurchaseLine line(qint64 item, const QString& batch, double qty, double free,
                                       double prate, double cgst = 0, double sgst = 0)
    {
        // The other prices are derived from prate, so 10 gives an mrp of 20, a ptr of 12 and an
        // srate of 15.
        purchase::PurchaseLine l;
        l.itemId = item;
        l.nameText = "Item " + QString::number(item);
        l.batch = batch;
        l.expiry = "30/Jun/27";
        l.mfgDate = "01/Jan/25";
        l.qty = qty;
        l.free = free;
        l.prate = prate;
        l.mrp = prate * 2;
        l.ptr = prate * 1.2;
        l.srate = prate * 1.5;
        l.cgstPer = cgst;
        l.sgstPer = sgst;
        return l;
    }
    purchase::PurchaseBill bill(std::vector<purchase::PurchaseLine> lines, const QString& mop = "Credit")
    {
        purchase::PurchaseBill b;
        // Each bill of a test carries an invoice number of its own, as the
        // supplier's bills do; the first is SUP/0042.
        b.invNo = QStringLiteral("SUP/%1").arg(m_nextInvoice++, 4, 10, QChar('0'));
        b.invDate = QDate(2025, 4, 8);
        b.stockDate = QDate(2025, 4, 9);
        b.mop = mop;
        b.party = "Supplier A";
        b.ledgerId = 5001;
        b.stateId = 32;
        b.partyGstin = "32AAACR5055K1ZG";
        b.lines = std::move(lines);
        return b;
    }
    purchase::PurchaseStore store() { return purchase::PurchaseStore(db, purchase::CalcSettings{2, 32}); }
    bool logged(const QString& action)
    {
        return db::toInt(db.scalar("SELECT COUNT(*) FROM tbluserLogs WHERE Action = ?", {action})) > 0;
    }
    // A table name cannot be a bound parameter, so it is joined into the statement and has to be a
    // plain name from the test.
    qint64 count(const QString& table) { return db::toInt(db.scalar("SELECT COUNT(*) FROM " + table)); }

private:
    int m_nextInvoice = 42;
};
