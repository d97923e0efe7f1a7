/*
 * Inserts catalogue and stock rows straight into the tables, so that an item test sets up just the
 * data it needs. The caller picks the ids, and the rows are linked only through them: an Item
 * carries its category and manufacturer ids, and a batch names its item. Columns without an
 * argument get fixed values, which tests can then expect to read back.
 */
#pragma once
// Small catalogue rows for the item tests.

#include "core/db/Database.h"
#include <QDate>
#include <QString>

namespace itemtest {

inline void addCategory(const db::Database& db, qint64 id, const QString& name, const QString& hsn = {},
                        double igst = 0)
{
    // The HSN goes into both Remarks and HSNCODE, and the IGST rate is split evenly: 18 gives CGST
    // 9 and SGST 9.
    db.exec("INSERT INTO tblCategories (CategoryID, Category, Remarks, HSNCODE, CGSTTaxPer, SGSTTaxPer, "
            "IGSTTaxPer, CessPer) VALUES (?, ?, ?, ?, ?, ?, ?, 0)",
            {id, name, hsn, hsn, igst / 2, igst / 2, igst});
}

inline void addManufacturer(const db::Database& db, qint64 id, const QString& name, const QString& code)
{
    db.exec("INSERT INTO tblManufacturers (MnfID, MnfName, MnfCode, MobileNo) VALUES (?, ?, ?, '')",
            {id, name, code});
}

// Tests fill this by position, as in {1, "P1", "PARA 500"}, so the order of the fields matters.
struct Item {
    qint64 id;
    QString code, name;
    QString composition = {};
    int active = 1;
    qint64 category = 1;
    qint64 mnf = 1;
    double mrp = 10;
    int rateInclusive = 0;
};

inline void addItem(const db::Database& db, const Item& it)
{
    // The MRP is bound twice, so SRate equals it. An empty composition is stored as a NULL
    // Description, not as an empty string.
    db.exec("INSERT INTO tblItemMaster (ItemID, ItemCode, ItemName, Description, ActiveStatus, CategoryID, "
            "mnfID, Manufacturer, MRP, SRate, PRate, RateInclusive, Conversion, Unit, Rack, PTR, TaxClassID, "
            "HSNID, Discount, SratePer, MRPPer) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, 'MNF', ?, ?, 5, ?, 10, 'STRIP', 'R1', 7.5, 3, 44, 0, 0, 0)",
            {it.id, it.code, it.name, it.composition.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : it.composition,
             it.active, it.category, it.mnf, it.mrp, it.mrp, it.rateInclusive});
}

inline void addBatch(const db::Database& db, qint64 stockId, qint64 item, const QString& batch,
                     const QDate& expiry, double qtyIn, double qtyOut = 0)
{
    // Qty stays 0 here; the quantities go into the history row below. An invalid date is stored as
    // a NULL expiry.
    db.exec("INSERT INTO tblStock (StockId, ItemID, Batch, Expiry, Qty, Prate, SRate, Mrp, PTR, RateInclusive) "
            "VALUES (?, ?, ?, ?, 0, 4, 9, 10, 8, 0)",
            {stockId, item, batch, expiry.isValid() ? QVariant(expiry) : QVariant(QMetaType(QMetaType::QDate))});
    // The history row reuses the stock id as its own key, so a batch gets at most one; with both
    // quantities zero it gets none.
    if (qtyIn != 0 || qtyOut != 0)
        db.exec("INSERT INTO tblStockHistory (StockHisId, VchDate, VchType, RefId, ItemID, Batch, QtyIN, QtyOut, "
                "FreeQtyIn, FreeQtyOut, blnNonSaleable) VALUES (?, ?, 'Opening Stock', 1, ?, ?, ?, ?, 0, 0, 0)",
                {stockId, QDate(2024, 4, 1), item, batch, qtyIn, qtyOut});
}

} // namespace itemtest
