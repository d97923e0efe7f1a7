// Non-moving stock: which items qualify and their batches in hand come from
// one grouped statement; the purchase-date checks and the layout are here.

#include "core/Dates.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/NonMovingStock.h"
#include "reports/StockKinds.h"
#include "reportwindow/GridHelpers.h"

namespace reports {

using reportwindow::amt;
using reportwindow::plainNumber;
using reportwindow::ReportGrid;

namespace {

// One batch in hand of a non-moving item.
struct Batch {
    QString category, mnfCode, itemCode, description, batch;
    // An expiry that is not valid ends up as an empty cell, through expiryText.
    QDate expiry;
    double qoh = 0, mrp = 0, prate = 0, lastPurchaseQty = 0;
    // The purchase date is kept as text because both reports print it unchanged and parse it
    // separately for their date checks.
    QString purchDate, supplier, invNo;
};

// Blank text, spaces and "<ALL>" in upper or lower case, with or without spaces around it, all
// mean no category condition.
bool everyCategory(const QString& name)
{
    return name.trimmed().isEmpty() || name.trimmed().compare("<ALL>", Qt::CaseInsensitive) == 0;
}

// The batches in hand of the items whose whole stock is above 0 and that no
// sales bill or sales return of the period carries, by category and item.
std::vector<Batch> nonMovingBatches(const db::Database& db, const NonMovingArgs& a, bool anyManufacturer)
{
    const QString d = db.dialect().dateParam();
    // The sales and return kinds are bound as parameters, so this one list has to supply both the
    // marks inside IN (...) and the values that fill them.
    const db::Params moving = kinds::sales() + kinds::salesReturn();
    // This sum is used three times: per item in instock, then per batch as the quantity column and
    // as the last HAVING. Both queries must therefore give tblStockHistory the alias h.
    const QString net = "SUM(COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0))";
    // The stock test has no date condition, so it adds up an item's whole history. NOT EXISTS
    // looks at the item and not the batch, so one sale of any batch in the period removes all
    // batches of that item. The inner join to tblStock drops a batch that has no row there.
    Query q{"WITH instock AS (SELECT h.ItemID FROM tblStockHistory h GROUP BY h.ItemID HAVING " + net + " > 0) "
            "SELECT c.Category, m.MnfCode, i.ItemCode, i.Description, h.Batch, h.Expiry, " + net + ", s.Mrp, "
            "s.PurchDate, s.Prate, s.LastPurchaseQty, s.SupplierName, s.PurchInvNo "
            "FROM instock x JOIN tblItemMaster i ON i.ItemID = x.ItemID "
            "JOIN tblManufacturers m ON m.MnfID = i.MnfID JOIN tblCategories c ON c.CategoryID = i.CategoryID "
            "JOIN tblStockHistory h ON h.ItemID = i.ItemID "
            "JOIN tblStock s ON s.ItemID = h.ItemID AND s.Batch = h.Batch "
            "WHERE NOT EXISTS (SELECT 1 FROM tblStockHistory t WHERE t.ItemID = i.ItemID AND t.VchType IN " +
                kinds::marks(moving) + " AND t.VchDate >= " + d + " AND t.VchDate <= " + d + ")",
            moving + db::Params{a.from, a.to}};
    // With anyManufacturer false the condition is added whatever the id is, so an id of 0 matches
    // only a manufacturer numbered 0. With it true, an id of 0 or less leaves the condition out.
    if (!anyManufacturer || a.manufacturer > 0) q.add(" AND m.MnfID = ?", {a.manufacturer});
    if (!everyCategory(a.categoryName)) q.add(" AND c.Category = ?", {a.categoryName});
    // Marks are filled by position: the kinds, the two dates, then the manufacturer and the
    // category, so conditions must be added in the order their values are. The HAVING keeps
    // negative batches: an item with batches of 10 and -3 passes instock with 7, and both batches
    // are listed.
    q.add(" GROUP BY i.ItemID, c.Category, m.MnfCode, i.ItemCode, i.Description, h.Batch, h.Expiry, s.Mrp, "
          "s.PurchDate, s.Prate, s.LastPurchaseQty, s.SupplierName, s.PurchInvNo HAVING " + net + " <> 0 "
          "ORDER BY c.Category, i.ItemCode, i.ItemID, h.Batch, CASE WHEN h.Expiry IS NULL THEN 0 ELSE 1 END, "
          "h.Expiry, s.Prate, s.PurchInvNo");
    std::vector<Batch> out;
    // The indexes follow the SELECT list, so a column added or moved there has to be matched here.
    for (const db::Row& r : db.rows(q.sql, q.params)) {
        Batch b;
        b.category = db::toText(r[0]);
        b.mnfCode = db::toText(r[1]);
        b.itemCode = db::toText(r[2]);
        b.description = db::toText(r[3]);
        b.batch = db::toText(r[4]);
        b.expiry = db::toDate(r[5]);
        b.qoh = db::toDouble(r[6]);
        b.mrp = db::toDouble(r[7]);
        b.purchDate = db::toText(r[8]);
        b.prate = db::toDouble(r[9]);
        b.lastPurchaseQty = db::toDouble(r[10]);
        b.supplier = db::toText(r[11]);
        b.invNo = db::toText(r[12]);
        out.push_back(std::move(b));
    }
    return out;
}

QString expiryText(const QDate& d) { return d.isValid() ? Dates::format(d, "MMM/yy") : QString(); }

void start(ReportState& s, const NonMovingArgs& a)
{
    // Both reports use the display type as their caption as well, and the period is stored before
    // the query runs, so it is set even when reading fails.
    s.from = a.from;
    s.to = a.to;
    s.displayType = a.displayType;
    s.caption = a.displayType;
}

// Reads the batches; on a failure shows it and returns false.
bool read(ReportState& s, const NonMovingArgs& a, bool anyManufacturer, std::vector<Batch>& out)
{
    try {
        // The result is assigned only when the query succeeds; after a failure the caller's vector
        // is still empty and the caller returns at once.
        out = nonMovingBatches(s.db, a, anyManufacturer);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    }
    s.lastError.clear();
    return true;
}

} // namespace

void FillNon_Moving(ReportState& s, const NonMovingArgs& a)
{
    start(s, a);
    ReportGrid& g = s.grid;
    g.setCols(10);
    g.reset(1);
    g.setFormatString("<Itemname|<QOH |>Batch  |<Expiry  |<QOH |<Party  |<InvDate  |<InvNo|>Value|>Days");
    const double shares[10] = {0.2, 0, 0.05, 0.05, 0.04, 0.2, 0.08, 0.08, 0.08, 0.08};
    for (int c = 0; c < 10; ++c) g.setColShare(c, shares[c]);
    std::vector<Batch> batches;
    // Passing false makes the manufacturer condition compulsory for this report.
    if (!read(s, a, false, batches)) return;
    for (const Batch& b : batches) {
        const QDate bought = Dates::parse(b.purchDate);
        // Only a readable date can exclude a batch here. One with a blank or unreadable date stays
        // in the list, unlike in FillNon_MovingFilterPdate.
        if (bought.isValid() && bought > a.to) continue;
        // The row to fill already exists: each pass writes into the last row and then appends an
        // empty one for the next, so a skipped batch leaves no gap.
        const int r = g.lastRow();
        g.setText(r, 0, b.itemCode);
        g.setText(r, 2, b.batch);
        g.setText(r, 3, expiryText(b.expiry));
        g.setText(r, 4, plainNumber(b.qoh));
        g.setText(r, 5, b.supplier);
        g.setText(r, 6, b.purchDate);
        g.setText(r, 7, b.invNo);
        // The value is at the batch's purchase rate, not its MRP: 12 in hand at a rate of 5 gives
        // 60.
        g.setText(r, 8, amt(b.prate * b.qoh));
        // A batch without a readable purchase date has no age.
        if (bought.isValid()) g.setText(r, 9, QString::number(bought.daysTo(a.to)));
        g.addRow();
    }
    // Columns 4 and 8 are the quantity and the value; they must follow any change in the column
    // order.
    reportwindow::SumupCols(g, 1, {4, 8});
    reportwindow::FillStyletoFlexGrid(g);
    g.refreshViews();
}

void FillNon_MovingFilterPdate(ReportState& s, const NonMovingArgs& a)
{
    start(s, a);
    ReportGrid& g = s.grid;
    g.setCols(11);
    g.reset(1);
    g.setFormatString("<Category|<MnfName|<Itemname           |<Composition       |>Batch  |<Expiry  |^QOH |>MRP  "
                      "|<InvDate  |>Value|>PQty");
    // Columns 0 to 3 get 0.1 each, 4 to 9 get 0.04, and the purchase quantity in column 10 gets no
    // share.
    for (int c = 0; c < 11; ++c) g.setColShare(c, c <= 3 ? 0.1 : c <= 9 ? 0.04 : 0);
    std::vector<Batch> batches;
    if (!read(s, a, true, batches)) return;
    const bool oneManufacturer = a.manufacturer > 0, oneCategory = !everyCategory(a.categoryName);
    for (const Batch& b : batches) {
        // A filtered column names the same manufacturer or category on every row.
        g.setColWidth(1, oneManufacturer ? 0 : 2000);
        g.setColWidth(0, oneCategory ? 0 : 2000);
        const QDate bought = Dates::parse(b.purchDate);
        // A batch needs a readable purchase date to be listed here, since it could not be placed
        // in the range otherwise. The range is separate from the sales period, so a batch bought
        // after a.to can still appear.
        if (!bought.isValid() || bought < a.purchaseFrom || bought > a.purchaseTo) continue;
        const int r = g.lastRow();
        g.setText(r, 0, b.category);
        g.setText(r, 1, b.mnfCode);
        g.setText(r, 2, b.itemCode);
        g.setText(r, 3, b.description);
        g.setText(r, 4, b.batch);
        g.setText(r, 5, expiryText(b.expiry));
        g.setText(r, 6, Numbers::Format(b.qoh, "#0"));
        g.setText(r, 7, amt(b.mrp));
        g.setText(r, 8, b.purchDate);
        g.setText(r, 9, amt(b.prate * b.qoh));
        g.setText(r, 10, amt(b.lastPurchaseQty));
        g.addRow();
    }
    // The summed columns are the quantity and the value, at 6 and 9 in this layout.
    reportwindow::SumupCols(g, 1, {6, 9});
    g.refreshViews();
}

} // namespace reports
