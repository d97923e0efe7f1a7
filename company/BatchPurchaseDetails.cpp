/*
 * Fills the purchase columns of tblStock from the latest purchase of each item and batch, and
 * brings the previous company's sales lines next to this company's. setPurchaseDetails() drives
 * it: latestPurchases() reads one row per item and batch from a company, and applyPurchases()
 * loads those rows into a temporary table and updates the stock from it. This runs for the
 * previous company first and for the open one second, and the order matters because the later pass
 * overwrites the earlier. copyPreviousSales() refills the local copy and rebuilds the view over
 * both.
 */
#include "company/BatchPurchaseDetails.h"

#include "core/Dates.h"
#include "core/db/Dialect.h"
#include "core/document/Rows.h"

#include <vector>

namespace company::batchdetails {
namespace {

const QString kCopy = QStringLiteral("tblPreviousSales");
const QString kWork = QStringLiteral("tmpBatchPurchase");

// The latest purchase of every item and batch of `from` (the later bill on
// the same day), with the quantity bought (free goods included).
std::vector<db::Params> latestPurchases(const db::Database& from)
{
    // The row number restarts for each item and batch, and n = 1 keeps the newest line; within one
    // bill the higher SlNo wins. That leaves one row per pair, which the single-value subselects
    // in applyPurchases() depend on. Ten bought with two free give a quantity of 12. The values
    // are pushed in the column order of the insert there, with the date as text because PurchDate
    // is a text column.
    std::vector<db::Params> out;
    for (const db::Row& r : from.rows(
             "SELECT ItemId, Batch, LedgerId, Party, InvNo, InvDate, Qty FROM ("
             "SELECT i.ItemId, i.Batch, p.LedgerId, p.Party, p.InvNo, p.InvDate, "
             "COALESCE(i.Qty, 0) + COALESCE(i.Free, 0) AS Qty, ROW_NUMBER() OVER (PARTITION BY i.ItemId, i.Batch "
             "ORDER BY p.InvDate DESC, p.InvId DESC, i.SlNo DESC) AS n "
             "FROM tblPurchaseItem i JOIN tblPurchase p ON p.InvId = i.InvID "
             "WHERE p.VchType = 'Purchase' AND i.Batch IS NOT NULL) x WHERE n = 1"))
        out.push_back({db::toInt(r[0]), db::toText(r[1]), db::toInt(r[2]), db::toText(r[3]), db::toText(r[4]),
                       Dates::shortDate(db::toDate(r[5])), db::toDouble(r[6])});
    return out;
}

// Gives every batch row of `open` with a purchase among `rows` its details.
int applyPurchases(const db::Database& open, const std::vector<db::Params>& rows)
{
    // The work table is shared by both passes, so the previous company's rows must go before this
    // company's are loaded.
    open.exec("DELETE FROM " + kWork);
    document::insertRows(open, kWork, "ItemID, Batch, SupplierID, SupplierName, PurchInvNo, PurchDate, Qty", rows);
    const QString match = " FROM " + kWork + " w WHERE w.ItemID = tblStock.ItemID AND w.Batch = tblStock.Batch";
    // The EXISTS condition limits the update to batches that have a row in the work table. Without
    // it the subselects would find nothing for the others and set their supplier, invoice, date
    // and quantity to NULL.
    return open.exec("UPDATE tblStock SET LastPurchaseQty = (SELECT w.Qty" + match + "), SupplierID = (SELECT "
                     "w.SupplierID" + match + "), SupplierName = (SELECT w.SupplierName" + match + "), PurchInvNo = "
                     "(SELECT w.PurchInvNo" + match + "), PurchDate = (SELECT w.PurchDate" + match + ") "
                     "WHERE EXISTS (SELECT 1" + match + ")")
        .numRowsAffected();
}

// Copies the previous company's sales lines (ids negated) and makes the view.
int copyPreviousSales(const db::Database& open, const db::Database& previous)
{
    const db::Dialect& d = open.dialect();
    std::vector<db::Params> rows;
    for (const db::Row& r : previous.rows(
             "SELECT b.InvDate, b.InvId, l.InvID, b.InvNo, l.ItemId, l.Qty, l.Rate, l.Amount, l.TaxAmount, "
             "l.iTaxableAmt, l.Discount, b.VchType, COALESCE(b.Cancelled, 0) FROM tblSales b "
             "JOIN tblSalesItem l ON l.InvID = b.InvId ORDER BY b.InvId, l.SlNo")) {
        // Both ids are negated alike, so bill 15 becomes -15 in the bill and in its line and the
        // two still match. The order of the values must follow the column list of the insert
        // below.
        rows.push_back({document::dateOrNull(db::toDate(r[0])), -db::toInt(r[1]), -db::toInt(r[2]), db::toText(r[3]), db::toInt(r[4]),
                        db::toDouble(r[5]), db::toDouble(r[6]), db::toDouble(r[7]), db::toDouble(r[8]),
                        db::toDouble(r[9]), db::toDouble(r[10]), db::toText(r[11]), db::toInt(r[12])});
    }
    // The view goes first because it is created anew at the end, and a view of that name would
    // make the CREATE fail.
    d.dropViewIfExists(open, "CombinedSales");
    if (!d.tableExists(open, kCopy))
        open.exec(d.ddl("CREATE TABLE " + kCopy + " (InvDate {DATE}, SalesInvID {ID}, SalesItemInvID {ID}, "
                        "InvNo {TEXT}, ItemId {ID}, Qty {FLOAT}, Rate {FLOAT}, amount {FLOAT}, taxamount {FLOAT}, "
                        "iTaxableAmt {FLOAT}, Discount {FLOAT}, VchType {TEXT}, Cancelled {INT})"));
    // The copy may remain from an earlier run; emptying it makes a second run replace the lines
    // instead of doubling them.
    open.exec("DELETE FROM " + kCopy);
    document::insertRows(open, kCopy, "InvDate, SalesInvID, SalesItemInvID, InvNo, ItemId, Qty, Rate, amount, "
                         "taxamount, iTaxableAmt, Discount, VchType, Cancelled", rows);
    // The first half reads this company's bills live, so later sales appear without another run,
    // while the second half stays as copied. UNION ALL pairs the columns by position and keeps
    // lines that are equal in every column, which a plain UNION would merge.
    open.exec("CREATE VIEW CombinedSales AS "
              "SELECT b.InvDate, b.InvId AS SalesInvID, l.InvID AS SalesItemInvID, b.InvNo, l.ItemId, l.Qty, "
              "l.Rate, l.Amount AS amount, l.TaxAmount AS taxamount, l.iTaxableAmt, l.Discount, b.VchType, "
              "COALESCE(b.Cancelled, 0) AS Cancelled FROM tblSales b JOIN tblSalesItem l ON l.InvID = b.InvId "
              "UNION ALL SELECT InvDate, SalesInvID, SalesItemInvID, InvNo, ItemId, Qty, Rate, amount, taxamount, "
              "iTaxableAmt, Discount, VchType, Cancelled FROM " + kCopy);
    return int(rows.size());
}

} // namespace

QString previousSalesTable() { return kCopy; }

QStringList otherCompanies(const db::Database& startup, const QString& openCode)
{
    QStringList out;
    for (const db::Row& r : startup.rows("SELECT CompanyCode FROM tblCompany WHERE CompanyCode <> ? ORDER BY CompanyID",
                                         {openCode}))
        out << db::toText(r[0]).trimmed();
    return out;
}

Result setPurchaseDetails(const db::Database& open, const db::Database& previous,
                          const std::function<void()>& afterFirstStage)
{
    Result res;
    // Read from the previous company before this one's transaction begins.
    std::vector<db::Params> before;
    if (previous.isOpen())
        before = latestPurchases(previous);
    const db::Dialect& d = open.dialect();
    db::Transaction t(open);
    if (previous.isOpen())
        res.previousSalesLines = copyPreviousSales(open, previous);
    // A temporary table lives as long as its connection, so one left from an earlier run is
    // removed before the CREATE.
    open.exec("DROP TABLE IF EXISTS " + kWork);
    open.exec(d.ddl("CREATE TEMPORARY TABLE " + kWork + " (ItemID {ID}, Batch {TEXT}, SupplierID {ID}, "
                    "SupplierName {TEXT}, PurchInvNo {TEXT}, PurchDate {TEXT}, Qty {FLOAT})"));
    if (previous.isOpen())
        res.fromPrevious = applyPurchases(open, before);
    // An exception thrown here leaves the function before the commit.
    if (afterFirstStage)
        afterFirstStage();
    // A batch bought in both years is updated twice and counted in both fromPrevious and fromThis,
    // so the two numbers cannot be added up to a count of batches.
    res.fromThis = applyPurchases(open, latestPurchases(open));
    open.exec("DROP TABLE " + kWork);
    t.commit();
    return res;
}

} // namespace company::batchdetails
