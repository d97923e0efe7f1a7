/*
 * Reads what the sales bill window needs from the company database: batches, items, earlier rates,
 * bills, party details and balances. Each call runs its query afresh and keeps nothing between
 * calls. Single-row look-ups return nullopt when no row is found, and lists come back empty.
 * GetLedgerBalance is the one function here that catches a database error itself.
 */
#include "sales/SalesQueries.h"

#include "core/Globals.h"
#include "core/ui/Prompt.h"

namespace sales {

QVector<BatchEntry> batchList(qint64 itemId, const QDate& workingDate, bool allBatches)
{
    QVector<BatchEntry> out;
    if (itemId <= 0) return out;
    // allBatches lifts only the stock condition; the expiry condition holds either way. A batch
    // expiring on the working date itself is left out, and so is one with a null expiry, since SQL
    // does not count that comparison as true. StockId gives batches with the same expiry a fixed
    // order.
    const QString sql = QStringLiteral("SELECT StockId, Batch, Expiry, QOH FROM VwStockQty WHERE ")
                        + (allBatches ? QString() : QStringLiteral("QOH > 0 AND "))
                        + QStringLiteral("ItemID = ? AND Expiry > ? ORDER BY Expiry, StockId");
    for (const auto& r : companyDb().rows(sql, {itemId, workingDate}))
        out.push_back({db::toInt(r[0]), db::toText(r[1]), db::toDate(r[2]), db::toDouble(r[3])});
    return out;
}

std::optional<BatchRow> batchRow(qint64 stockId)
{
    return masters::batchrates::details(companyDb(), stockId);
}

std::optional<ItemRow> itemRow(qint64 itemId)
{
    // The LEFT JOIN keeps an item whose manufacturer is not found. The columns are read by
    // position below, so a change to this list must be matched there.
    const auto rows = companyDb().rows(
        "SELECT i.ItemID, i.ItemCode, i.ItemName, i.MRP, i.PRate, i.SRatePercentage, m.MnfCode, "
        "i.BlnMedicine, i.AddTaxTovalueSales, i.FirstPoint, i.MRPTaxInclusive, i.Schemes, "
        "i.RateInclusive FROM tblItemMaster i LEFT JOIN tblManufacturers m ON m.MnfID = i.mnfID "
        "WHERE i.ItemID = ?",
        {itemId});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    // A null flag becomes the text "0", so the flags never reach the line as an empty text on
    // account of a null.
    auto flag = [](const QVariant& v) { return v.isNull() ? QStringLiteral("0") : db::toText(v); };
    ItemRow it;
    it.itemId = db::toInt(r[0]);
    it.itemCode = db::toText(r[1]);
    it.itemName = db::toText(r[2]);
    it.mrp = db::toDouble(r[3]);
    it.prate = db::toDouble(r[4]);
    it.sratePerOnPtr = db::toDouble(r[5]);
    it.manufacturer = db::toText(r[6]).isEmpty() ? QStringLiteral("GEN") : db::toText(r[6]);
    it.medicine = flag(r[7]);
    it.addTaxToValueSales = flag(r[8]);
    it.firstPoint = flag(r[9]);
    it.mrpTaxInclusive = flag(r[10]);
    it.schemes = flag(r[11]);
    it.rateInclusive = db::toInt(r[12]) == 1;
    return it;
}

double itemQoh(qint64 itemId)
{
    // Stock is what came in less what went out: 50 in and 20 out give 30. Rows marked non-saleable
    // do not count, so this can be lower than the physical stock.
    return db::toDouble(companyDb().scalar(
        "SELECT SUM(QtyIN - QtyOut) FROM tblStockHistory WHERE ItemID = ? AND blnNonSaleable = 0",
        {itemId}));
}

QVector<PreviousRate> previousRates(qint64 itemId, qint64 ledgerId)
{
    QVector<PreviousRate> out;
    // There is one entry for each sale line, so a bill holding the item twice appears twice. InvId
    // puts the later bill first among those of one date.
    const auto rows = companyDb().rows(
        "SELECT s.InvNo, s.InvDate, si.Batch, si.expiry, si.Rate, si.PTR, si.MRP, si.Qty, si.FREE "
        "FROM tblSales s INNER JOIN tblSalesItem si ON s.InvId = si.InvID "
        "WHERE si.ItemId = ? AND s.LedgerId = ? ORDER BY s.InvDate DESC, s.InvId DESC",
        {itemId, ledgerId});
    for (const auto& r : rows) {
        PreviousRate p;
        p.invNo = db::toText(r[0]);
        p.invDate = db::toDate(r[1]);
        p.batch = db::toText(r[2]);
        p.expiry = db::toDate(r[3]);
        p.rate = db::toDouble(r[4]);
        p.ptr = db::toDouble(r[5]);
        p.mrp = db::toDouble(r[6]);
        p.qty = db::toDouble(r[7]);
        p.free = db::toDouble(r[8]);
        out.push_back(p);
    }
    return out;
}

QVector<BillListEntry> billList(const QDate& from, const QString& vchType)
{
    QVector<BillListEntry> out;
    // The order comes from AutoNum, with InvId settling ties; the text InvNo takes no part in it.
    const auto rows = companyDb().rows(
        "SELECT InvId, InvNo, AutoNum FROM tblSales WHERE InvDate >= ? AND VchType = ? "
        "ORDER BY AutoNum, InvId",
        {from, vchType});
    for (const auto& r : rows) out.push_back({db::toInt(r[0]), db::toText(r[1])});
    return out;
}

std::optional<LedgerTaxRow> ledgerTaxRow(qint64 ledgerId)
{
    // The state is taken from tblStates, not from the ledger, so an id the state list lacks comes
    // back as null and reaches the fallback below.
    const auto rows = companyDb().rows(
        "SELECT l.Fax, st.StateId, l.Address, l.Phone, l.DlNos FROM tblLedger l "
        "LEFT JOIN tblStates st ON st.StateId = l.StateID WHERE l.LID = ?", {ledgerId});
    if (rows.empty()) return std::nullopt;
    const db::Row& r = rows.front();
    // A ledger without a state of the list (the general customer of older
    // books, a state the list no longer has) buys where the shop is.
    const int state = r[1].isNull() ? gSettings().gStateCode : int(db::toInt(r[1]));
    return LedgerTaxRow{db::toText(r[0]), state, db::toText(r[2]), db::toText(r[3]), db::toText(r[4])};
}

qint64 firstIncompleteBill(qint64 ledgerId)
{
    // The query does not look at the voucher type, so an incomplete bill of any kind counts; the
    // lowest InvId wins.
    return db::toInt(companyDb().scalar(
        "SELECT InvId FROM tblSales WHERE LedgerId = ? AND blnPetty = 0 ORDER BY InvId LIMIT 1",
        {ledgerId}));
}

// A debit balance is positive and a credit balance negative: 200 debited and 500 credited give
// -300. nullopt means the query failed and the user has been told, which a caller must keep apart
// from a balance of 0.
std::optional<double> GetLedgerBalance(qint64 ledgerId, const QDate& date, qint64 excludeId,
                                       const QString& excludeKind)
{
    try {
        QString sql = "SELECT SUM(AmountD) - SUM(AmountC) FROM tblVoucher WHERE Optional = 0 "
                      "AND DrLid = ? AND TrDate <= ?";
        db::Params p{ledgerId, date};
        if (excludeId != 0) {
            // Both parts must match for a posting to be left out, so a document of another kind
            // with the same id still counts. The values are appended in the order of the
            // placeholders.
            sql += " AND NOT (Particulars = ? AND TrType = ?)";
            p << QString::number(excludeId) << excludeKind;
        }
        return db::toDouble(companyDb().scalar(sql, p));
    } catch (const db::DbError& e) {
        ui::warn(e.text());
        return std::nullopt;
    }
}

} // namespace sales
