#pragma once
// Small data helpers for the order tests: items with manufacturers and
// stock, a salesman, suppliers with their manufacturers, and orders as the
// order window hands them to the store.

#include "PurchaseFixture.h"
#include "purchase/OrderStore.h"

// The order store as the window drives it: a refusal shown through the
// documents' asking loop.
struct AskingOrderStore : purchase::OrderStore {
    using OrderStore::OrderStore;
    purchase::OrderSaveOutcome save(purchase::Order& o)
    {
        return document::askThrough([&](const document::Answers&) { return trySave(o); });
    }
};

class OrderDbTest : public PurchaseDbTest {
protected:
    void SetUp() override
    {
        PurchaseDbTest::SetUp();
        if (IsSkipped()) return;
        db.exec("INSERT INTO tblEmployeeMaster (Empid, EmpCode) VALUES (7, 'RAVI')");
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (3, 'CIPLA LTD', 'CIP')");
        db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode) VALUES (7, 'SUN PHARMA', 'SUN')");
    }
    // An item of a manufacturer with its reorder figures (mnf 0: none).
    void addOrderItem(qint64 id, const QString& code, qint64 mnf, double rol, double eoq, double conversion = 1)
    {
        db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, MRP, PRate, SRate, MnfID, ROL, EOQ, "
                "Conversion, Unit, ActiveStatus) VALUES (?, ?, ?, 12, 8, 10, ?, ?, ?, ?, 'STRIP', 1)",
                {id, code, "Item " + code, mnf == 0 ? QVariant() : QVariant(mnf), rol, eoq, conversion});
    }
    // A batch with a stock-ledger row (kind "Purchase" or another) bringing qty in at a value.
    void addStock(qint64 stockId, qint64 item, double qtyIn, double qtyOut = 0, double valueIn = 0,
                  const QString& kind = "Purchase", const QDate& date = QDate(2025, 1, 1))
    {
        if (db::toInt(db.scalar("SELECT COUNT(*) FROM tblStock WHERE ItemID = ? AND Batch = 'B1'", {item})) == 0)
            db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty) VALUES (?, ?, 'B1', ?, 0)",
                    {stockId, item, QDate(2027, 6, 30)});
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "PvalueIN, FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (?, ?, ?, 1, ?, 'B1', ?, ?, ?, 0, 0, 0)",
                {stockId, date, kind, item, qtyIn, qtyOut, valueIn});
    }
    void addSupplierWith(qint64 lid, const QVariant& mnfIds)
    {
        db.exec("INSERT INTO tblLedger (LID, LName, LAliasName, GroupName, AccountGroupID, Address, MnfIds) "
                "VALUES (?, ?, ?, 'SUPPLIER', 11, 'MG ROAD', ?)",
                {lid, QString("SUPPLIER %1").arg(lid), QString("SUP%1").arg(lid), mnfIds});
    }
    static purchase::OrderLine oline(qint64 item, const QString& code, double qty, double rate)
    {
        purchase::OrderLine l;
        l.itemId = item;
        l.code = code;
        l.qty = qty;
        l.rate = rate;
        l.amount = purchase::lineAmount(qty, rate);
        return l;
    }
    purchase::Order order(const QString& kind, std::vector<purchase::OrderLine> lines)
    {
        purchase::Order o;
        o.kind = kind;
        o.invNo = "1";
        o.date = QDate(2025, 4, 10);
        o.salesManId = 7;
        o.lines = std::move(lines);
        return o;
    }
    AskingOrderStore orders() { return AskingOrderStore(db); }
};
