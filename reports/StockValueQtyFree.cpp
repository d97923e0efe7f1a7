// The stock register with free quantities by manufacturer. Every figure comes
// from a handful of grouped statements whatever the number of items; the
// rows, subtotals and totals are laid out here.

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reports/StockKinds.h"
#include "reports/StockRegisters.h"
#include "reportwindow/GridHelpers.h"

#include <QHash>
#include <array>
#include <optional>

namespace reports {

using reportwindow::amt;
using reportwindow::dateText;
using reportwindow::DrawLineOnGrid;
using reportwindow::ReportGrid;
using reportwindow::val;

namespace {

constexpr int kCols = 23;
constexpr int kFirstSum = 3, kLastQty = 12, kLastSum = 21;

QString qtyFormat()
{
    const QString f = gSettings().gQtyFormat;
    return f.isEmpty() ? QStringLiteral("#0.00") : f;
}
QString qty(double v) { return Numbers::Format(v, qtyFormat()); }
QString inFormatOf(int col, double v) { return col <= kLastQty ? qty(v) : amt(v); }

// What the ledger and the bills give for one item.
struct ItemFigures {
    double opening = 0, salesQty = 0, salesFree = 0, purchaseQty = 0, purchaseFree = 0, purchaseRet = 0,
           salesRet = 0, adjustment = 0, closing = 0;
    double mrp = 0, prate = 0, srate = 0;
    double salesValue = 0, returnValue = 0;
    std::optional<double> last30;
};

// Running sums of columns 3 to 21, empty until something is added; each sum
// is kept as its column shows it.
struct Sums {
    std::array<std::optional<double>, kCols> v{};
    void add(int c, double x) { v[c] = val(inFormatOf(c, v[c].value_or(0) + x)); }
    void addRow(const ReportGrid& g, int r) {
        for (int c = kFirstSum; c <= kLastSum; ++c) add(c, val(g.text(r, c)));
    }
    void addSums(const Sums& o) {
        for (int c = kFirstSum; c <= kLastSum; ++c) add(c, o.v[c].value_or(0));
    }
    void zero() {
        for (int c = kFirstSum; c <= kLastSum; ++c) v[c] = 0.0;
    }
    void write(ReportGrid& g, int r) const {
        for (int c = kFirstSum; c <= kLastSum; ++c)
            if (v[c]) g.setText(r, c, inFormatOf(c, *v[c]));
    }
};

const QString kFormat =
    "<SlNo |<Particulars |<Unit |>OP.St |>Pur |>P.Free |>S.Ret |>Total |>Sale |>S.Free |>P.Ret |>Adj |>Closing "
    "|>AvgPRate |>AvgSRate |>AvgMRP |>SalesVal |>Stock.Val|>SalesRetVal |>Net Sales(Sales)-(Returns)|SalesFreeVal"
    "|Last30daysSalesVal";

void setWidths(ReportGrid& g)
{
    for (int c = 0; c < kCols; ++c) {
        const double share = c == 0 || c == 2 ? 0.03 : c == 1 ? 0.15 : c <= 11 ? 0.04 : c == 12 ? 0.05
                             : c == 13 ? 0.06 : 0.07;
        g.setColShare(c, share);
    }
}

// The item row, cells in the order the register derives them from each other.
void fillItem(ReportGrid& g, int r, int serial, const QString& name, const QString& unit, const ItemFigures& f)
{
    const auto num = [&](int c) { return val(g.text(r, c)); };
    g.setText(r, 0, QString::number(serial));
    g.setText(r, 1, " " + name);
    g.setText(r, 2, unit.trimmed());
    g.setText(r, 3, qty(f.opening));
    g.setText(r, 5, qty(f.purchaseFree));
    g.setText(r, 4, qty(f.purchaseQty - num(5)));
    g.setText(r, 6, qty(f.salesRet));
    g.setText(r, 7, qty(num(3) + num(4) + num(5) + num(6)));
    g.setText(r, 9, qty(f.salesFree));
    g.setText(r, 8, qty(f.salesQty - num(9)));
    g.setText(r, 10, qty(f.purchaseRet));
    g.setText(r, 11, qty(f.adjustment));
    g.setText(r, 12, qty(f.closing));
    g.setText(r, 13, amt(f.prate));
    g.setText(r, 14, amt(f.srate));
    g.setText(r, 20, amt(num(9) * num(14)));
    g.setText(r, 15, amt(f.mrp));
    g.setText(r, 16, amt(f.salesValue));
    g.setText(r, 17, amt(num(12) > 0 ? num(13) * num(12) : 0));
    if (num(12) > 0) g.setText(r, 13, amt(num(17) / num(12)));
    g.setText(r, 21, amt(f.last30.value_or(0)));
    g.setText(r, 18, amt(f.returnValue));
    g.setText(r, 19, amt(num(16) - num(18)));
}

struct Item {
    qint64 id, mnf;
    QString name, unit;
};

} // namespace

void StockValueQtyFree(ReportState& s, const StockValueArgs& a)
{
    s.displayType = a.displayType;
    QString categoryName = a.categoryName;
    if (categoryName.trimmed().compare(QLatin1String("<ALL>"), Qt::CaseInsensitive) == 0) categoryName.clear();
    s.caption = "StockRegister Manufacturer Summary With Value and Free & " + categoryName + " & From : " +
                dateText(a.from) + " To " + dateText(a.to);
    s.from = a.from;
    s.to = a.to;
    s.showDetail = s.showRefresh = false;
    ReportGrid& g = s.grid;
    g.setCols(kCols);
    g.reset(1);
    g.setFormatString(kFormat);
    setWidths(g);

    const bool allMnf = a.manufacturer < 0;
    const QString d = s.db.dialect().dateParam();
    // The items the register lists: active, of the category, of the manufacturer(s).
    Query itemCond{" WHERE COALESCE(i.ActiveStatus, 0) = 1"};
    if (a.category > 0) itemCond.add(" AND i.CategoryID = ?", {a.category});
    if (!allMnf) itemCond.add(" AND i.MnfID = ?", {a.manufacturer});

    std::vector<db::Row> mnfs, itemRows, ledger, rates, sales, returns;
    try {
        Query m{"SELECT DISTINCT m.MnfID, m.MnfName, m.MobileNo FROM tblManufacturers m "
                "JOIN tblItemMaster i ON i.MnfID = m.MnfID WHERE EXISTS (SELECT 1 FROM tblStock st "
                "WHERE st.ItemID = i.ItemID)"};
        if (!allMnf) m.add(" AND m.MnfID = ?", {a.manufacturer});
        m.add(" ORDER BY m.MnfName, m.MnfID");
        mnfs = s.db.rows(m.sql, m.params);

        itemRows = s.db.rows("SELECT i.ItemID, i.MnfID, i.ItemName, i.Unit FROM tblItemMaster i" + itemCond.sql +
                                 " ORDER BY i.ItemName, i.ItemID",
                             itemCond.params);

        // One pass over the ledger up to the last day: a conditional sum per column.
        const QString q = "COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)";
        const QString fr = "COALESCE(h.FreeQtyIn, 0) - COALESCE(h.FreeQtyOut, 0)";
        const QString kind = "COALESCE(h.VchType, '')";
        const QString inPeriod = "h.VchDate >= " + d + " AND ";
        const db::Params op = kinds::opening(), sk = kinds::sales(), pk = kinds::purchase(),
                         prk = kinds::purchaseReturn(), srk = kinds::salesReturn(), named = kinds::named();
        Query l{"SELECT h.ItemID, SUM(CASE WHEN " + kind + " IN " + kinds::marks(op) + " OR h.VchDate < " + d +
                    " THEN " + q + " ELSE 0 END), ",
                op + db::Params{a.from}};
        l.add("SUM(CASE WHEN " + inPeriod + kind + " IN " + kinds::marks(sk) + " THEN 0 - (" + q + ") ELSE 0 END), ",
              db::Params{a.from} + sk);
        l.add("SUM(CASE WHEN " + inPeriod + kind + " IN " + kinds::marks(sk) + " THEN 0 - (" + fr + ") ELSE 0 END), ",
              db::Params{a.from} + sk);
        l.add("SUM(CASE WHEN " + inPeriod + kind + " IN " + kinds::marks(pk) + " THEN " + q + " ELSE 0 END), ",
              db::Params{a.from} + pk);
        l.add("SUM(CASE WHEN " + inPeriod + kind + " IN " + kinds::marks(pk) + " THEN " + fr + " ELSE 0 END), ",
              db::Params{a.from} + pk);
        l.add("SUM(CASE WHEN " + inPeriod + kind + " IN " + kinds::marks(prk) + " THEN 0 - (" + q + ") ELSE 0 END), ",
              db::Params{a.from} + prk);
        l.add("SUM(CASE WHEN " + inPeriod + kind + " IN " + kinds::marks(srk) + " THEN " + q + " ELSE 0 END), ",
              db::Params{a.from} + srk);
        l.add("SUM(CASE WHEN " + inPeriod + kind + " NOT IN " + kinds::marks(named) + " THEN " + q + " ELSE 0 END), ",
              db::Params{a.from} + named);
        l.add("SUM(" + q + ") FROM tblStockHistory h JOIN tblItemMaster i ON i.ItemID = h.ItemID");
        l.add(itemCond.sql + " AND h.VchDate <= " + d + " GROUP BY h.ItemID", itemCond.params + db::Params{a.to});
        ledger = s.db.rows(l.sql, l.params);

        rates = s.db.rows("SELECT st.ItemID, AVG(st.Mrp), AVG(st.Prate), AVG(st.SRate) FROM tblStock st "
                          "JOIN tblItemMaster i ON i.ItemID = st.ItemID" + itemCond.sql + " GROUP BY st.ItemID",
                          itemCond.params);

        // The period's sales value and the quantity of the 30 days up to the first day.
        const QDate from30 = a.from.addDays(-30);
        Query sv{"SELECT l.ItemId, SUM(CASE WHEN b.InvDate >= " + d + " AND b.InvDate <= " + d +
                     " THEN l.Amount END), SUM(CASE WHEN b.InvDate >= " + d + " AND b.InvDate <= " + d +
                     " THEN l.Qty END) FROM tblSales b JOIN tblSalesItem l ON l.InvID = b.InvId "
                     "JOIN tblItemMaster i ON i.ItemID = l.ItemId",
                 {a.from, a.to, from30, a.from}};
        sv.add(itemCond.sql + " AND COALESCE(b.Cancelled, 0) = 0 AND b.VchType IN " + kinds::marks(sk) +
                   " AND b.InvDate >= " + d + " AND b.InvDate <= " + d + " GROUP BY l.ItemId",
               itemCond.params + sk + db::Params{std::min(a.from, from30), std::max(a.to, a.from)});
        sales = s.db.rows(sv.sql, sv.params);

        Query rv{"SELECT dt.ItemID, SUM(dt.Amount) FROM tblStockJournal j JOIN tblStockJournalDetail dt "
                 "ON dt.VchID = j.VchID JOIN tblItemMaster i ON i.ItemID = dt.ItemID"};
        rv.add(itemCond.sql + " AND j.VchType IN " + kinds::marks(srk) + " AND j.VchDate >= " + d +
                   " AND j.VchDate <= " + d + " GROUP BY dt.ItemID",
               itemCond.params + srk + db::Params{a.from, a.to});
        returns = s.db.rows(rv.sql, rv.params);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    s.lastError.clear();

    QHash<qint64, ItemFigures> fig;
    for (const db::Row& r : ledger) {
        ItemFigures& f = fig[db::toInt(r[0])];
        f.opening = db::toDouble(r[1]);
        f.salesQty = db::toDouble(r[2]);
        f.salesFree = db::toDouble(r[3]);
        f.purchaseQty = db::toDouble(r[4]);
        f.purchaseFree = db::toDouble(r[5]);
        f.purchaseRet = db::toDouble(r[6]);
        f.salesRet = db::toDouble(r[7]);
        f.adjustment = db::toDouble(r[8]);
        f.closing = db::toDouble(r[9]);
    }
    for (const db::Row& r : rates) {
        ItemFigures& f = fig[db::toInt(r[0])];
        f.mrp = db::toDouble(r[1]);
        f.prate = db::toDouble(r[2]);
        f.srate = db::toDouble(r[3]);
    }
    for (const db::Row& r : sales) {
        ItemFigures& f = fig[db::toInt(r[0])];
        f.salesValue = db::toDouble(r[1]);
        if (!r[2].isNull()) f.last30 = db::toDouble(r[2]);
    }
    for (const db::Row& r : returns) fig[db::toInt(r[0])].returnValue = db::toDouble(r[1]);

    QHash<qint64, QVector<const db::Row*>> itemsOf;
    for (const db::Row& r : itemRows) itemsOf[db::toInt(r[1])].append(&r);

    Sums mnfSums, total;
    for (const db::Row& m : mnfs) {
        const qint64 mnf = db::toInt(m[0]);
        const QString mnfName = db::toText(m[1]);
        if (allMnf) {
            const int h = g.lastRow();
            g.setText(h, 1, mnfName + " " + db::toText(m[2]));
            g.setBold(h, 1);
            if (a.condensed) {
                g.setRowHeight(h, 0);
                if (h - 1 >= 1) g.setRowHeight(h - 1, 0);
            }
            g.addRow();
        } else {
            s.caption = "StockRegister Manufacturer '" + mnfName + "' With Value and Free From : " + dateText(a.from) +
                        " To " + dateText(a.to);
        }
        int serial = 0;
        for (const db::Row* it : itemsOf.value(mnf)) {
            const int r = g.lastRow();
            const qint64 id = db::toInt((*it)[0]);
            fillItem(g, r, ++serial, db::toText((*it)[2]), db::toText((*it)[3]), fig.value(id));
            mnfSums.addRow(g, r);
            if (a.condensed) g.setRowHeight(r, 0);
            g.addRow();
        }
        if (allMnf) {
            const int r = g.lastRow();
            mnfSums.write(g, r);
            g.setText(r, 1, a.condensed ? mnfName : QStringLiteral("Total"));
            g.addRow();
            g.addRow();
        }
        total.addSums(mnfSums);
        mnfSums.zero();
    }
    if (allMnf) g.removeRow(g.lastRow());
    DrawLineOnGrid(g, g.addRow(), kFirstSum, "-");
    const int t = g.addRow();
    g.setText(t, 1, QStringLiteral("TOTAL"));
    total.write(g, t);
    DrawLineOnGrid(g, g.addRow(), kFirstSum, "=");
    g.addRow();
    if (a.condensed) reportwindow::RemoveHiddenRows(g);
    g.refreshViews();
}

} // namespace reports
