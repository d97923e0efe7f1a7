/*
 * Reads the stock tables to propose journal lines, to answer the look-ups of line entry and to
 * check a voucher's lines as it is saved. The functions share no state: each works on the
 * database, lines or voucher handed to it, and lines that need pricing go through
 * StockJournalCalc. Tax rates read here are in the form ChangeTaxPercentages takes, and a billed
 * line found here is what priceAsBilled works from. The fills return loose lines without voucher
 * totals, which CalculateAmount works out once the lines are in a voucher.
 */
#include "stock/StockJournalFills.h"

#include "core/Numbers.h"
#include "core/document/Figures.h"
#include "stock/ReturnBills.h"

#include <QHash>
#include <QSet>
#include <cmath>

namespace stock {

namespace {
// Builds the placeholders of an IN list: 3 gives "?, ?, ?". Zero gives an empty list, which is not
// valid SQL everywhere, so callers leave out the query or the condition when they have no ids.
QString marks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i) m << QStringLiteral("?");
    return m.join(QStringLiteral(", "));
}
QString yn(const QVariant& v) { return db::toInt(v) == 1 ? QStringLiteral("YES") : QStringLiteral("NO"); }
} // namespace

// Rates, batch and tax percentages come from the stored return line, while the inclusive, medicine
// and add-tax flags come from the item master as it stands now.
std::vector<JournalLine> waitingReturnLines(const db::Database& db, const QList<qint64>& manufacturerIds,
                                            const StockJournalCalc& calc)
{
    QString sql = QStringLiteral(
        "SELECT d.VchID, d.SlNo, d.PTR, d.Expiry, d.MfgDate, d.Batch, d.QtyIN, d.PRate, d.SRate, d.MRP, "
        "d.CGSTTaxPer, d.SGSTTaxPer, d.IGSTTaxPer, d.IcessPer, i.ItemID, i.SRatePercentage, "
        "i.RateInclusivePurchase, i.RateInclusive, i.BlnMedicine, i.AddTaxTovalue, i.ItemName "
        "FROM tblStockJournalDetail d INNER JOIN tblItemMaster i ON i.ItemID = d.ItemID "
        "WHERE d.WaitingForPurchaseReturn = 1");
    db::Params p;
    if (!manufacturerIds.isEmpty()) {
        sql += QStringLiteral(" AND i.MnfID IN (") + marks(int(manufacturerIds.size())) + QStringLiteral(")");
        // Bound in the order of the placeholders, one value for each mark.
        for (qint64 id : manufacturerIds) p << id;
    }
    sql += QStringLiteral(" ORDER BY d.VchID, d.SlNo");
    const QString amt = calc.amtFormat();
    std::vector<JournalLine> out;
    for (const db::Row& r : db.rows(sql, p)) {
        JournalLine l;
        l.itemId = db::toInt(r["ItemID"]);
        // The voucher and serial number of the stored line travel with the new one, so that it can
        // be traced to the return it came from.
        l.sourceVchId = db::toInt(r["VchID"]);
        l.sourceSlNo = db::toInt(r["SlNo"]);
        l.set(ColItem, db::toText(r["ItemName"]));
        l.set(ColBatch, db::toText(r["Batch"]));
        l.mfgDate = db::toDate(r["MfgDate"]);
        l.expiry = db::toDate(r["Expiry"]);
        l.set(ColMfgDate, cellDate(l.mfgDate));
        l.set(ColExpiry, cellDate(l.expiry));
        l.set(ColQtyIn, QStringLiteral("0"));
        // What came in with the customer's return now goes out to the supplier, so the stored
        // QtyIN becomes Qty-.
        l.set(ColQtyOut, plainNumber(db::toDouble(r["QtyIN"])));
        l.set(ColFree, QStringLiteral("0"));
        auto money = [&](int c, const char* col) { l.set(c, Numbers::Format(db::toDouble(r[QLatin1String(col)]), amt)); };
        money(ColPRate, "PRate");
        money(ColPtr, "PTR");
        money(ColSRate, "SRate");
        money(ColMrp, "MRP");
        money(ColCgstPer, "CGSTTaxPer");
        money(ColSgstPer, "SGSTTaxPer");
        money(ColIgstPer, "IGSTTaxPer");
        money(ColCessPer, "IcessPer");
        money(ColSratePercent, "SRatePercentage");
        l.set(ColSalesRateIncl, yn(r["RateInclusive"]));
        l.set(ColPurchRateIncl, yn(r["RateInclusivePurchase"]));
        l.set(ColMedicine, yn(r["BlnMedicine"]));
        // A NULL leaves the cell as a new line has it, instead of turning a setting never made
        // into a NO.
        if (!r["AddTaxTovalue"].isNull()) l.set(ColAddTax, yn(r["AddTaxTovalue"]));
        // Must come after all cells above are set, since it reads quantity, rate, percentages and
        // flags from them. The mode selects the purchase rate, and ColQtyOut lets the tax amounts
        // be computed.
        calc.computeLine(l, PurchaseReturn, ColQtyOut);
        out.push_back(std::move(l));
    }
    return out;
}

// Works in two queries: the batches whose summed stock is below zero, then all stock above zero
// for those same items. The stock is then shared out in memory, without a query for each item.
NegativeFill negativeBatchLines(const db::Database& db, const QString& amtFormat)
{
    NegativeFill f;
    const auto neg = db.rows(QStringLiteral(
        "SELECT i.ItemID, i.ItemName, i.ItemCode, s.PRate, s.SRate, s.MRP, s.Batch, s.Expiry, s.MfgDate, "
        "SUM(s.QOH) AS QtyOnHand, i.CGSTTaxPer, i.SGSTTaxPer, i.IGSTTaxPer, i.CessPer "
        "FROM tblItemMaster i INNER JOIN VwStockQty s ON i.ItemID = s.ItemID "
        "GROUP BY i.ItemID, i.ItemName, i.ItemCode, s.PRate, s.SRate, s.MRP, s.Batch, s.Expiry, s.MfgDate, "
        "i.CGSTTaxPer, i.SGSTTaxPer, i.IGSTTaxPer, i.CessPer "
        "HAVING COALESCE(SUM(s.QOH), 0) < 0 ORDER BY i.ItemName, s.Batch"));
    if (neg.empty()) return f;
    QList<qint64> items;
    for (const db::Row& r : neg)
        if (!items.contains(db::toInt(r["ItemID"]))) items << db::toInt(r["ItemID"]);
    db::Params p;
    for (qint64 id : items) p << id;
    // The rows of each item keep the order of the query, most stock first, and the sharing below
    // draws on them in that order.
    QHash<qint64, std::vector<db::Row>> stocked;
    for (const db::Row& r : db.rows(QStringLiteral("SELECT ItemID, QOH, Batch, Expiry, SRate, MfgDate, PRate, MRP "
                                                   "FROM VwStockQty WHERE QOH > 0 AND ItemID IN (") +
                                        marks(int(items.size())) + QStringLiteral(") ORDER BY ItemID, CASE WHEN QOH IS NULL THEN 1 ELSE 0 END, QOH DESC, Batch"),
                                    p))
        stocked[db::toInt(r["ItemID"])].push_back(r);

    auto money = [&](const QVariant& v) { return Numbers::Format(db::toDouble(v), amtFormat); };
    // A blank batch is shown as "-" so that the cell is not empty.
    auto batchText = [](const QVariant& v) {
        const QString b = db::toText(v).trimmed();
        return b.isEmpty() ? QStringLiteral("-") : b;
    };
    qint64 lastItem = -1;
    for (const db::Row& n : neg) {
        const qint64 item = db::toInt(n["ItemID"]);
        // Only the first negative batch of an item is filled, because a second one would draw on
        // the same stock rows again. The test looks at the previous row alone, so it needs an
        // item's rows side by side, which the sort by name serves.
        if (item == lastItem) {
            f.skipped = db::toText(n["ItemName"]) + QStringLiteral(", ") + f.skipped;
            continue;
        }
        lastItem = item;
        double need = std::abs(db::toDouble(n["QtyOnHand"]));
        for (const db::Row& b : stocked.value(item)) {
            if (need <= 0) break;
            const double have = db::toDouble(b["QOH"]);
            // A shortage of 10 against batches of 6, 3 and 5 takes 6, then 3, then 1, and stops.
            // If the stock runs out first, the rest of the shortage gets no lines; an item without
            // stock gets none at all.
            const double q = need >= have ? have : need;
            need -= q;
            // Line a raises the negative batch and line o lowers the one with stock, both by q, so
            // each pair leaves the item's total stock unchanged.
            JournalLine a, o;
            for (JournalLine* l : {&a, &o}) {
                l->itemId = item;
                l->set(ColItem, db::toText(n["ItemCode"]));
                l->set(ColFree, QStringLiteral("0"));
                // No line computation runs here, so the amount is set to 0 explicitly.
                l->set(ColAmount, QStringLiteral("0"));
            }
            a.set(ColBatch, batchText(n["Batch"]));
            a.mfgDate = db::toDate(n["MfgDate"]);
            a.expiry = db::toDate(n["Expiry"]);
            a.set(ColQtyIn, plainNumber(q));
            a.set(ColQtyOut, QStringLiteral("0"));
            a.set(ColPRate, money(n["PRate"]));
            a.set(ColSRate, money(n["SRate"]));
            a.set(ColMrp, money(n["MRP"]));
            a.set(ColCgstPer, money(n["CGSTTaxPer"]));
            a.set(ColSgstPer, money(n["SGSTTaxPer"]));
            a.set(ColIgstPer, money(n["IGSTTaxPer"]));
            a.set(ColCessPer, money(n["CessPer"]));
            o.set(ColBatch, batchText(b["Batch"]));
            o.mfgDate = db::toDate(b["MfgDate"]);
            o.expiry = db::toDate(b["Expiry"]);
            o.set(ColQtyIn, QStringLiteral("0"));
            o.set(ColQtyOut, plainNumber(q));
            o.set(ColPRate, money(b["PRate"]));
            o.set(ColSRate, money(b["SRate"]));
            o.set(ColMrp, money(b["MRP"]));
            for (JournalLine* l : {&a, &o}) {
                l->set(ColMfgDate, cellDate(l->mfgDate));
                l->set(ColExpiry, cellDate(l->expiry));
            }
            // The two halves are stored next to each other, the incoming line first.
            f.lines.push_back(std::move(a));
            f.lines.push_back(std::move(o));
        }
    }
    return f;
}

// Ids of zero or less and repeats are dropped before the query. An item not in the master has no
// entry in the result, and ChangeTaxPercentages then leaves its GST percentages at 0.
ItemTaxTable itemTaxRates(const db::Database& db, const QList<qint64>& itemIds)
{
    ItemTaxTable t;
    QList<qint64> ids;
    for (qint64 id : itemIds)
        if (id > 0 && !ids.contains(id)) ids << id;
    if (ids.isEmpty()) return t;
    db::Params p;
    for (qint64 id : ids) p << id;
    // The selected columns must keep the order of ItemTaxRates' members (cgst, sgst, igst, gst,
    // cst), because the values are filled in by position.
    for (const db::Row& r : db.rows(QStringLiteral("SELECT ItemID, CGSTTaxPer, SGSTTaxPer, IGSTTaxPer, GSTPER, CSTPER "
                                                   "FROM tblItemMaster WHERE ItemID IN (") +
                                        marks(int(ids.size())) + QStringLiteral(")"),
                                    p))
        t.insert(db::toInt(r[0]), {db::toDouble(r[1]), db::toDouble(r[2]), db::toDouble(r[3]), db::toDouble(r[4]),
                                   db::toDouble(r[5])});
    return t;
}

std::optional<ItemFlags> itemFlags(const db::Database& db, qint64 itemId)
{
    const auto rows = db.rows(QStringLiteral("SELECT AddTaxTovalue, AddTaxTovalueSales, RateInclusivePurchase, "
                                             "RateInclusive, BlnMedicine, CessPer FROM tblItemMaster WHERE ItemID = ?"),
                              {itemId});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    ItemFlags f;
    // NULL is recorded apart from the flag itself, so a caller can tell a setting never made from
    // a plain no.
    f.addTaxNull = r[0].isNull();
    f.addTaxSalesNull = r[1].isNull();
    f.addTaxToValue = db::toInt(r[0]) == 1;
    f.addTaxToValueSales = db::toInt(r[1]) == 1;
    f.rateInclusivePurchase = db::toInt(r[2]) == 1;
    f.rateInclusive = db::toInt(r[3]) == 1;
    f.medicine = db::toInt(r[4]) == 1;
    f.cessPer = db::toDouble(r[5]);
    return f;
}

// Lists batches without stock as well, and one entry for each stock row; unlike batchChoices it
// does not merge repeats.
QStringList batchList(const db::Database& db, qint64 itemId)
{
    QStringList out;
    for (const db::Row& r :
         db.rows(QStringLiteral("SELECT Batch FROM VwStockQty WHERE ItemID = ? "
                                "ORDER BY CASE WHEN QOH IS NULL THEN 1 ELSE 0 END, QOH DESC, Batch"), {itemId}))
        out << db::toText(r[0]);
    return out;
}

std::optional<BatchRow> batchRow(const db::Database& db, qint64 itemId, const QString& batch)
{
    // Trimming serves only this test; the query compares the batch exactly as it was passed.
    if (batch.trimmed().isEmpty()) return std::nullopt;
    const auto rows = db.rows(QStringLiteral("SELECT MfgDate, Expiry, PRate, Ptr, SRate, MRP, QOH, RateInclusive "
                                             "FROM VwStockQty WHERE ItemID > 0 AND Batch = ? AND ItemID = ?"),
                              {batch, itemId});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    BatchRow b;
    b.expiry = db::toDate(r[1]);
    // A stock row without a manufacturing date takes the expiry date in its place.
    b.mfgDate = r[0].isNull() ? b.expiry : db::toDate(r[0]);
    b.prate = db::toDouble(r[2]);
    b.ptr = db::toDouble(r[3]);
    b.srate = db::toDouble(r[4]);
    b.mrp = db::toDouble(r[5]);
    b.qoh = db::toDouble(r[6]);
    b.rateInclusive = db::toInt(r[7]) == 1;
    return b;
}

// The modes left out pass checkLinesAgainstBills at once, so adding or removing one here also
// switches the comparison with the bills on or off.
bool takesKnownBatchOnly(int mode) { return mode == DeliveryNote || mode == SalesReturn || mode == PurchaseReturn; }

QVector<BatchChoice> batchChoices(const db::Database& db, qint64 itemId, int mode, const QDate& workingDate)
{
    QVector<BatchChoice> out;
    if (itemId <= 0) return out;
    QString sql = QStringLiteral("SELECT Batch, Expiry, QOH FROM VwStockQty WHERE ItemID = ?");
    db::Params p{itemId};
    if (mode == DeliveryNote) {
        // The comparison is strict: a batch that expires on the working date itself is no longer
        // offered. Batches without an expiry date are, and the sort puts them last.
        sql += QStringLiteral(" AND QOH > 0 AND (Expiry IS NULL OR Expiry > ?)");
        p << workingDate;
    } else if (mode == PurchaseReturn) {
        sql += QStringLiteral(" AND QOH > 0");
    }
    sql += mode == ReceiptNote
               ? QStringLiteral(" ORDER BY CASE WHEN QOH IS NULL THEN 1 ELSE 0 END, QOH DESC, Batch")
               : QStringLiteral(" ORDER BY CASE WHEN Expiry IS NULL THEN 1 ELSE 0 END, Expiry, Batch");
    for (const db::Row& r : db.rows(sql, p)) {
        BatchChoice b{db::toText(r[0]), db::toDate(r[1]), db::toDouble(r[2])};
        // One entry a batch: a batch kept under two stock rows is one choice
        // (its stock is the batch's, on each row).
        bool seen = false;
        // Case is ignored, so "ab1" and "AB1" are one choice. The first row in the query's order
        // wins: the soonest expiry, or for a receipt note the largest stock.
        for (const BatchChoice& o : out) seen = seen || o.batch.compare(b.batch, Qt::CaseInsensitive) == 0;
        if (!seen) out.push_back(b);
    }
    return out;
}

// The lookup is fixed to sales returns, so it searches what was billed to a customer whatever
// voucher the caller is working on.
std::optional<BilledLine> billedLine(const db::Database& db, qint64 ledgerId, qint64 itemId, const QString& batch,
                                     const QString& billNo, qint64 invId)
{
    return returnedFromLine(db, SalesReturn, ledgerId, itemId, batch, billNo, invId);
}

// Changes this one line only; the voucher's totals have to be worked out afterwards.
void priceAsBilled(JournalLine& l, const BilledLine& b, const StockJournalCalc& calc, int mode)
{
    const QString amt = calc.amtFormat();
    auto money = [&](double v) { return Numbers::Format(v, amt); };
    // Rounded down to the paisa: a return never gives back more than was charged.
    const double paise = std::pow(10.0, document::decimalsOf(amt));
    const int rate = StockJournalCalc::rateColumn(mode);
    // With two decimals, 100 charged for 3 units gives 33.333..., stored as 33.33. The small
    // addition guards exact values against binary error: 0.29 * 100 comes out just under 29 and
    // would otherwise fall to 0.28. A billed quantity of 0 gives a rate of 0.
    l.set(rate, money(std::floor(b.unitTaxable() * paise + 1e-6) / paise));
    // The rate is now a value before tax, so an inclusive flag left on YES would have tax taken
    // out of it a second time.
    l.set(StockJournalCalc::rateFlagColumn(mode), QStringLiteral("NO"));
    l.set(ColAddTax, QStringLiteral("NO"));
    l.set(ColCgstPer, money(b.cgstPer));
    l.set(ColSgstPer, money(b.sgstPer));
    l.set(ColIgstPer, money(b.igstPer));
    // A cess the bills keep no rate of stays the line's.
    if (b.cessPer >= 0) l.set(ColCessPer, money(b.cessPer));
    // The -1 that marks bills without a flood cess becomes 0 and never reaches the cell.
    l.set(ColFcPer, money(std::max(0.0, b.floodCessPer)));
    // The rate column is passed as the changed one, so GST amounts typed earlier give way to those
    // of the billed percentages.
    calc.computeLine(l, mode, rate);
}

// Stops at the first refusal, so only one problem is reported at a time. The batches are checked
// first, and the bills are looked at only once every batch named is known to belong to its item.
bool checkLinesAgainstBills(const db::Database& db, StockDocument& v, qint64 vchId, const StockJournalCalc& calc,
                            SaveOutcome& out)
{
    if (!takesKnownBatchOnly(v.mode)) return true;
    for (size_t i = 0; i < v.lines.size(); ++i) {
        const StockLine& l = v.lines[i];
        const QString& batch = l.batch;
        // Lines without an item or a batch have nothing to look up here and are passed over.
        if (l.itemId <= 0 || batch.isEmpty()) continue;
        const QString name = QStringLiteral("line %1 (%2)").arg(l.row > 0 ? l.row : int(i) + 1).arg(l.item);
        // Both texts go into the message in a single arg call, so a batch that itself contains
        // "%2" is not taken for a placeholder.
        if (!batchRow(db, l.itemId, batch))
            return out.refuse(QStringLiteral("The Batch \"%1\" of %2 is not a batch of this item. Please choose "
                                             "its batch from the list (Down opens it).")
                                  .arg(batch, name),
                              ui::Icon::Warning, StockFocus::GridCell, int(i), ColBatch);
    }
    return checkReturnAgainstBills(db, v, vchId, calc, out);
}

QList<IdText> voucherList(const db::Database& db, const QString& kind, const QDate& from)
{
    QList<IdText> out;
    for (const db::Row& r : db.rows(QStringLiteral("SELECT VchID, VchNo FROM tblStockJournal WHERE VchDate >= ? AND "
                                                   "VchType = ? ORDER BY VchID DESC"),
                                    {from, kind}))
        out.push_back({db::toInt(r[0]), db::toText(r[1])});
    // Highest number first; numbers that are not numeric after them.
    std::stable_sort(out.begin(), out.end(), [](const IdText& a, const IdText& b) {
        // Compared as numbers, "10" comes before "9", which a text comparison would reverse. The
        // sort is stable, so equal values keep the query's order, latest VchID first.
        return Numbers::Val(a.text) > Numbers::Val(b.text);
    });
    return out;
}

} // namespace stock
