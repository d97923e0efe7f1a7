/*
 * Fills the bill's grid from a sales order's open lines or from chosen delivery notes, and reads
 * the lists and headers needed to choose them. Both loaders first cut the grid down to its heading
 * and one blank entry row, then write each record into the last row and add a new one, so the
 * entry row stays last. Order lines take tax and prices from the item master and a batch, while
 * note lines keep the prices and tax percentages stored with the note. Amounts are not
 * recalculated here, and the database is only read.
 */
#include "sales/SalesOrders.h"

#include "core/GstRules.h"
#include "core/Numbers.h"
#include "core/posting/DocumentStamp.h"
#include "sales/SalesColumns.h"
#include "sales/SalesQueries.h"
#include "sales/SalesTaxRules.h"

namespace sales {

namespace {

// Leaves exactly two rows, the heading (row 0) and an entry row (row 1). Rows are removed from the
// top, so the row that survives is the old last one; its cells and its item id, which is held
// apart from the cells, are then blanked.
void emptyLines(LineTable& lines)
{
    while (lines.rowCount() > 2) lines.removeRow(1);
    while (lines.rowCount() < 2) lines.addRow();
    for (int c = 0; c < ColCount; ++c) lines.setCell(1, c, QString());
    lines.setItemId(1, 0);
}

// A null becomes the text "0", so the cell is not left empty.
QString numOr0(const QVariant& v) { return v.isNull() ? QStringLiteral("0") : plainNumber(db::toDouble(v)); }

} // namespace

QVector<OrderEntry> openOrders(const db::Database& db)
{
    QVector<OrderEntry> out;
    // EXISTS is used instead of a join so that an order with several open lines is listed once.
    for (const db::Row& r : db.rows(QStringLiteral(
             "SELECT o.InvId, o.InvNo FROM tblOrder o WHERE o.VchType = 'SalesOrder' AND EXISTS (SELECT 1 FROM "
             "tblOrderItem oi WHERE oi.InvID = o.InvId AND oi.BalQty > 0) ORDER BY o.InvId")))
        out.push_back({db::toInt(r[0]), db::toText(r[1])});
    return out;
}

bool orderIsOpen(const db::Database& db, qint64 orderId)
{
    // The same test as in openOrders, narrowed to one id. The two conditions must change together,
    // or an order could be offered in the list and then be refused here.
    return !db.rows(QStringLiteral("SELECT 1 FROM tblOrder o WHERE o.InvId = ? AND o.VchType = 'SalesOrder' AND "
                                   "EXISTS (SELECT 1 FROM tblOrderItem oi WHERE oi.InvID = o.InvId AND oi.BalQty > 0)"),
                    {orderId})
                .empty();
}

OrderHeader readOrderHeader(const db::Database& db, qint64 orderId)
{
    OrderHeader o;
    // The left join keeps an order whose ledger row is missing: found is still true, though there
    // is no name or address to show.
    const auto rows = db.rows(QStringLiteral("SELECT o.MOP, o.LedgerId, o.SalesManID, l.LName, l.Address, l.DLNos "
                                             "FROM tblOrder o LEFT JOIN tblLedger l ON l.LID = o.LedgerId "
                                             "WHERE o.VchType = 'SalesOrder' AND o.InvId = ?"),
                              {orderId});
    if (rows.empty()) return o;
    const db::Row& r = rows.front();
    o.found = true;
    // Only "CASH", in any letter case, gives 0; any other text, an empty one included, counts as
    // credit.
    o.mop = db::toText(r[0]).compare(QLatin1String("CASH"), Qt::CaseInsensitive) == 0 ? 0 : 1;
    o.ledgerId = db::toInt(r[1]);
    o.salesManId = db::toInt(r[2]);
    o.partyName = db::toText(r[3]);
    // The line break is added even when a part is empty, so the address of a found order is never
    // an empty string.
    o.address = db::toText(r[4]) + QStringLiteral("\n") + db::toText(r[5]);
    return o;
}

int loadOrderLines(const db::Database& db, qint64 orderId, TaxMode mode, int stateCode, int companyStateCode,
                   const QDate& workingDate, LineTable& lines, const CalcSettings& settings)
{
    // Emptied before the query, so an order with nothing open leaves a blank grid and returns 0.
    emptyLines(lines);
    const auto rows = db.rows(
        QStringLiteral("SELECT oi.ItemId, oi.BalQty, oi.Amount, i.ItemCode, i.ItemName, i.GSTPER, i.CSTPER, "
                       "i.CGSTTaxPer, i.SGSTTaxPer, i.IGSTTaxPer, i.CessPer, i.FloodCessPer, i.BlnTaxONMRP, "
                       "i.AddTaxTovalueSales, "
                       "i.SRatePercentage, i.RateInclusive, i.MRP, i.PRate, i.BlnMedicine, m.MnfCode "
                       "FROM tblOrderItem oi INNER JOIN tblItemMaster i ON i.ItemID = oi.ItemId "
                       "LEFT JOIN tblManufacturers m ON m.MnfID = i.MnfID "
                       "WHERE oi.BalQty > 0 AND oi.InvID = ? ORDER BY oi.SlNo"),
        {orderId});
    const QString amt = settings.amtFormat;
    // The order's customer decides the flood cess, as on a line keyed by hand.
    const QString gstin = db::toText(db.scalar(
        QStringLiteral("SELECT l.Fax FROM tblOrder o INNER JOIN tblLedger l ON l.LID = o.LedgerId WHERE o.InvId = ?"),
        {orderId}));
    // Settled once, before the loop, from the two state codes and the number held in the ledger's
    // Fax column; every line of the order shares it.
    const TaxPlace place = gst::supplyOf(stateCode, companyStateCode, gstin.trimmed(), QString());
    int n = 0;
    for (const db::Row& o : rows) {
        // The entry row, always the last: row 1 for the first record, row 2 after the first
        // addRow, and so on.
        const int r = lines.rowCount() - 1;
        auto set = [&](int c, const QString& t) { lines.setCell(r, c, t); };
        const qint64 itemId = db::toInt(o["ItemId"]);
        set(ColSlNo, QString::number(++n));
        set(ColItemCode, db::toText(o["ItemCode"]));
        set(ColItemName, db::toText(o["ItemName"]));
        set(ColQty, Numbers::Format(db::toDouble(o["BalQty"]), settings.qtyFormat));
        set(ColNet, Numbers::Format(db::toDouble(o["Amount"]), amt));
        lines.setItemId(r, itemId);
        // The tax percentages as a line keyed by hand takes them, cess and
        // flood cess included.
        ItemTaxRates rates;
        rates.cgst = db::toDouble(o["CGSTTaxPer"]);
        rates.sgst = db::toDouble(o["SGSTTaxPer"]);
        rates.igst = db::toDouble(o["IGSTTaxPer"]);
        rates.cess = db::toDouble(o["CessPer"]);
        rates.floodCess = db::toDouble(o["FloodCessPer"]);
        rates.gstPer = db::toDouble(o["GSTPER"]);
        rates.cstPer = db::toDouble(o["CSTPER"]);
        rates.taxOnMrpFlag = numOr0(o["BlnTaxONMRP"]);
        // Needs the rates filled in above; the tax mode and the place of supply decide how they
        // are applied to the row.
        applyTaxPercentages(lines, r, mode, rates, place);
        set(ColAddTax, numOr0(o["AddTaxTovalueSales"]));
        set(ColSratePercent, numOr0(o["SRatePercentage"]));
        set(ColRateIncl, db::toInt(o["RateInclusive"]) == 1 ? QStringLiteral("Yes") : QStringLiteral("No"));
        set(ColStoredDisc, "0");
        set(ColMrp, plainNumber(db::toDouble(o["MRP"])));
        set(ColPRate, plainNumber(db::toDouble(o["PRate"])));
        // An item without a manufacturer is kept by the left join and shows "GEN".
        const QString mnf = db::toText(o["MnfCode"]);
        set(ColMnfCode, mnf.isEmpty() ? QStringLiteral("GEN") : mnf);
        set(ColTaxOnMrp, numOr0(o["BlnMedicine"]));
        // The first batch the item offers: its rates are the line's.
        const QVector<BatchEntry> batches = batchList(itemId, workingDate, false);
        // The batch's values replace the rate-inclusive mark, MRP and purchase rate written above
        // from the item master, so this step must come after them. With no batch, or one that
        // batchRow does not find, the item's values stand and no selling rate is written.
        if (!batches.isEmpty()) {
            if (const auto b = batchRow(batches.front().stockId)) {
                set(ColBatch, batches.front().batch);
                set(ColExpiry, gridDate(b->expiry));
                set(ColMfgDate, gridDate(b->mfgDate));
                set(ColRateIncl, b->rateInclusive ? QStringLiteral("Yes") : QStringLiteral("No"));
                set(ColQoh, Numbers::Format(b->qoh, QStringLiteral("#0")));
                set(ColPtr, Numbers::Format(b->ptr, amt));
                set(ColRate, Numbers::Format(b->srate, amt));
                set(ColMrp, Numbers::Format(b->mrp, amt));
                set(ColPRate, Numbers::Format(b->prate, amt));
            }
        }
        // Gives the next record its row and, after the last one, leaves the blank entry row: three
        // lines make five rows with the heading.
        lines.addRow();
    }
    return n;
}

QVector<DeliveryNoteEntry> openDeliveryNotes(const db::Database& db, qint64 ledgerId)
{
    QVector<qint64> ids;
    // COALESCE counts a null mark as not yet billed. The query sets no order of its own, so the
    // order of the list rests with deliveryNotesById.
    for (const db::Row& r : db.rows(QStringLiteral("SELECT VchID FROM tblStockJournal WHERE VchType = 'Delivery Note' "
                                                   "AND LedgerID = ? AND COALESCE(ProcessedToSales, 0) = 0"),
                                    {ledgerId}))
        ids << db::toInt(r[0]);
    return deliveryNotesById(db, ids);
}

int loadDeliveryNoteLines(const db::Database& db, const QVector<qint64>& noteIds, LineTable& lines,
                          const CalcSettings& settings)
{
    emptyLines(lines);
    // Without ids the list would read "IN ()", which is not portable SQL. The grid has already
    // been emptied by then.
    if (noteIds.isEmpty()) return 0;
    QString marks;
    db::Params p;
    for (qint64 id : noteIds) {
        // One mark for each id, bound in the same order: three notes give "?, ?, ?". The marks and
        // the parameters must grow together.
        marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        p << id;
    }
    // The joined columns carry a vk prefix to keep them apart from columns of the same name in
    // s.*. Sorting by item code puts an item's lines from several notes next to each other, but
    // they are not merged: each note line becomes a bill line.
    const auto rows = db.rows(
        QStringLiteral("SELECT s.*, i.ItemCode AS vkItemCode, i.ItemName AS vkItemName, i.GSTPER AS vkGstPer, "
                       "i.AddTaxTovalueSales AS vkAddTax, i.FirstPoint AS vkFirstPoint, m.MnfCode AS vkMnfCode "
                       "FROM tblStockJournalDetail s INNER JOIN tblItemMaster i ON i.ItemID = s.ItemID "
                       "LEFT JOIN tblManufacturers m ON m.MnfID = i.MnfID WHERE s.VchID IN (") +
            marks + QStringLiteral(") ORDER BY i.ItemCode, s.VchID, s.SlNo"),
        p);
    int n = 0;
    for (const db::Row& l : rows) {
        const int r = lines.rowCount() - 1;
        auto set = [&](int c, const QString& t) { lines.setCell(r, c, t); };
        // Reads a column by its name in the query, so a renamed column or alias must be changed in
        // these calls too.
        auto num = [&](const char* col) { return plainNumber(db::toDouble(l[QLatin1String(col)])); };
        set(ColSlNo, QString::number(++n));
        set(ColItemCode, db::toText(l["vkItemCode"]));
        set(ColItemName, db::toText(l["vkItemName"]));
        set(ColExpiry, gridDate(db::toDate(l["Expiry"])));
        set(ColMfgDate, gridDate(db::toDate(l["MfgDate"])));
        set(ColBatch, db::toText(l["Batch"]));
        set(ColQty, Numbers::Format(db::toDouble(l["QtyOut"]), settings.qtyFormat));
        set(ColFree, Numbers::Format(db::toDouble(l["Free"]), settings.qtyFormat));
        set(ColPtr, num("PTR"));
        set(ColRate, num("SRate"));
        set(ColMrp, num("MRP"));
        set(ColSratePercent, num("SratePercent"));
        set(ColRateIncl, db::toInt(l["RateInclusive"]) != 0 ? QStringLiteral("Yes") : QStringLiteral("No"));
        set(ColAst, "0");
        set(ColStoredDisc, "0");
        set(ColPRate, num("PRate"));
        const QString mnf = db::toText(l["vkMnfCode"]);
        set(ColMnfCode, mnf.isEmpty() ? QStringLiteral("GEN") : mnf);
        set(ColTaxOnMrp, num("TaxOnMRP"));
        set(ColAddTax, num("vkAddTax"));
        set(ColFirstPoint, num("vkFirstPoint"));
        // The note's own tax split: the line keeps the note's percentages.
        set(ColCgstPer, num("CGSTTaxPer"));
        set(ColSgstPer, num("SGSTTaxPer"));
        set(ColIgstPer, num("IGSTTaxPer"));
        set(ColCessPer, num("IcessPer"));
        lines.setItemId(r, db::toInt(l["ItemID"]));
        // As with orders, the new blank row becomes the target of the next record or the final
        // entry row.
        lines.addRow();
    }
    return n;
}

QString deliveryNoteStamp(const db::Database& db, qint64 noteId)
{
    // The note's header and its lines both go into the stamp, with all their columns. Sorting by
    // SlNo keeps the rows in a steady order, so an unchanged note is not read differently from one
    // time to the next.
    return posting::storedStamp(db,
                                {QStringLiteral("SELECT * FROM tblStockJournal WHERE VchID = ? AND "
                                                "VchType = 'Delivery Note'"),
                                 QStringLiteral("SELECT * FROM tblStockJournalDetail WHERE VchID = ? ORDER BY SlNo")},
                                noteId);
}

} // namespace sales
