// The stock register with free quantities by category: one grouped pass over
// the stock ledger up to the last day gives every item's figures.

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/db/LargePass.h"
#include "core/db/SideBySide.h"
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
using reportwindow::plainNumber;
using reportwindow::ReportGrid;
using reportwindow::val;

namespace {

constexpr int kCols = 16, kFirstSum = 3, kLastSum = 14;

QString qtyFormat()
{
    const QString f = gSettings().gQtyFormat;
    return f.isEmpty() ? QStringLiteral("#0.00") : f;
}

// Running sums of columns 3 to 14 as their cells show them.
struct Sums {
    std::array<QString, kCols> v{};
};

// A category's running sum of a column: that figure as shown, and the sum
// last added to (shown when the category's total row is written) or, before
// any, the text the total row shows.
struct CategorySum {
    QString text;
    double value = 0;
    std::optional<double> last;
    QString shown(const QString& format) const { return last ? Numbers::Format(*last, format) : text; }
};

} // namespace

void StockValueQtyFreeCategory(ReportState& s, const CategoryStockArgs& a)
{
    s.displayType = a.displayType;
    s.caption = "StockRegister with Value and Free From : " + dateText(a.from) + " to " + dateText(a.to);
    s.from = a.from;
    s.to = a.to;
    s.showRefresh = false;
    ReportGrid& g = s.grid;
    g.setCols(kCols);
    g.reset(1);
    g.setFormatString("<SlNo |<Particulars  |<Unit  |>OP.St |>Pur |>Pur.Free |>Sales |> S.Free |> Ot.IN |> Ot.IN Free "
                      "|> Ot.OUT |> Ot.Free.OUT |>Closing|> S.Value |> St.Value |> PRSalesValue? ");
    for (int c = 0; c < kCols; ++c)
        g.setColShare(c, c == 0 || c == 2 ? 0.03 : c == 1 ? 0.15 : c <= 11 ? 0.04 : c == 12 ? 0.05
                                                 : c == 13 ? 0.06 : 0.07);

    const QString d = s.db.dialect().dateParam();
    Query cond{" WHERE COALESCE(i.ActiveStatus, 0) = 1"};
    if (a.category >= 0) cond.add(" AND i.CategoryID = ?", {a.category});
    std::vector<db::Row> categories, items;
    // An item's sums: each part of the ledger sums its own rows, and the parts
    // are added up (a part that has none of the item's rows adds nothing).
    constexpr int kSums = 11;
    using ItemSums = QHash<qint64, std::array<double, kSums>>;
    std::vector<ItemSums> parts;
    try {
        // Every category: the ledger is read whole, in the order it is stored,
        // shared out by row among side connections on SQLite (PostgreSQL shares
        // the scan among its own processes); the parts' bounds only divide the
        // work, whatever has been saved since.
        std::vector<std::pair<QVariant, QVariant>> rowRanges{{QVariant(), QVariant()}};
        if (a.category < 0 && s.db.engine() == db::Engine::SQLite) {
            const db::Row span = s.db.rows("SELECT MIN(StockHisId), MAX(StockHisId) FROM tblStockHistory").at(0);
            rowRanges = db::splitIds(span[0], span[1], db::sideParts());
        }
        const QString q = "COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)";
        const QString fr = "COALESCE(h.FreeQtyIn, 0) - COALESCE(h.FreeQtyOut, 0)";
        const QString kind = "COALESCE(h.VchType, '')";
        const QString inPeriod = "h.VchDate >= " + d + " AND ";
        // A filtered sum per column: a row adds only to the sums whose condition it meets.
        const auto sumIf = [](const QString& expr, const QString& cond) {
            return "SUM(" + expr + ") FILTER (WHERE " + cond + "), ";
        };
        const db::Params sk = kinds::sales(), pk = kinds::purchase(), bills = kinds::sales() + kinds::purchase();
        std::vector<db::SideStatement> side;
        parts.resize(rowRanges.size());
        for (const auto& [low, high] : rowRanges) {
            Query l{"SELECT h.ItemID, " + sumIf(q, "h.VchDate < " + d), {a.from}};
            l.add(sumIf("0 - (" + q + ")", inPeriod + kind + " IN " + kinds::marks(sk)), db::Params{a.from} + sk);
            l.add(sumIf("0 - (" + fr + ")", inPeriod + kind + " IN " + kinds::marks(sk)), db::Params{a.from} + sk);
            l.add(sumIf(q, inPeriod + kind + " IN " + kinds::marks(pk)), db::Params{a.from} + pk);
            l.add(sumIf(fr, inPeriod + kind + " IN " + kinds::marks(pk)), db::Params{a.from} + pk);
            l.add(sumIf("COALESCE(h.QtyIN, 0)", inPeriod + kind + " NOT IN " + kinds::marks(bills)),
                  db::Params{a.from} + bills);
            l.add(sumIf("COALESCE(h.QtyOut, 0)", inPeriod + kind + " NOT IN " + kinds::marks(bills)),
                  db::Params{a.from} + bills);
            l.add("SUM(" + q + "), SUM(COALESCE(h.SValueIN, 0) - COALESCE(h.SValueOut, 0)), "
                  "SUM(COALESCE(h.PvalueIN, 0) - COALESCE(h.PvalueOut, 0)) FROM ");
            // The ledger is summed without a join to the items (which would make
            // the planners walk it item by item), and read in the order it is
            // stored (the values are in no index, so an index in item order
            // would cost a look-up of each row); the listed items pick their
            // figures from the sums.
            if (a.category >= 0) {
                l.add("tblStockHistory h JOIN tblItemMaster i ON i.ItemID = h.ItemID" + cond.sql +
                          " AND h.VchDate <= " + d,
                      cond.params + db::Params{a.to});
            } else {
                l.add(s.db.dialect().wholeTable("tblStockHistory", "h") + " WHERE h.VchDate <= " + d, {a.to});
                if (!low.isNull()) l.add(" AND h.StockHisId >= ?", {low});
                if (!high.isNull()) l.add(" AND h.StockHisId < ?", {high});
            }
            l.add(" GROUP BY h.ItemID");
            ItemSums& part = parts[side.size()];
            side.push_back({l.sql, l.params, db::LargePass::Shape::Parallel, db::LargePass::Reads::Cached,
                            [&part](const db::Row& r) {
                                std::array<double, kSums>& f = part[db::toInt(r[0])];
                                for (int k = 1; k < kSums; ++k) f[k] = db::toDouble(r[k]);
                            }});
        }

        // The small statements run on the window's own connection meanwhile.
        db::readSideBySide(s.db, side, [&] {
            Query c{"SELECT DISTINCT c.CategoryID, c.Category FROM tblCategories c JOIN tblItemMaster i "
                    "ON i.CategoryID = c.CategoryID WHERE EXISTS (SELECT 1 FROM tblStock st WHERE st.ItemID = i.ItemID)"};
            if (a.category >= 0) c.add(" AND c.CategoryID = ?", {a.category});
            c.add(" ORDER BY c.Category, c.CategoryID");
            categories = s.db.rows(c.sql, c.params);

            // Active items with some stock history, at any date.
            items = s.db.rows("SELECT i.ItemID, i.CategoryID, i.ItemName, i.Unit FROM tblItemMaster i" + cond.sql +
                                  " AND EXISTS (SELECT 1 FROM tblStockHistory h WHERE h.ItemID = i.ItemID)"
                                  " ORDER BY i.ItemName, i.ItemID",
                              cond.params);
        });
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    s.lastError.clear();

    ItemSums figures = parts.empty() ? ItemSums() : std::move(parts[0]);
    for (size_t p = 1; p < parts.size(); ++p) {
        for (auto it = parts[p].cbegin(); it != parts[p].cend(); ++it) {
            std::array<double, kSums>& f = figures[it.key()];
            for (int k = 1; k < kSums; ++k) f[k] += it.value()[k];
        }
        parts[p].clear();
    }
    QHash<qint64, QVector<const db::Row*>> itemsOf;
    for (const db::Row& r : items) itemsOf[db::toInt(r[1])].append(&r);

    Sums total;
    std::array<CategorySum, kCols> catSums{};
    const QString qf = qtyFormat(), af = reportwindow::amtFormat();
    for (const db::Row& c : categories) {
        int r = g.lastRow();
        g.setText(r, 1, db::toText(c[1]));
        g.setBold(r, 1);
        g.addRow();
        int serial = 0;
        for (const db::Row* it : itemsOf.value(db::toInt(c[0]))) {
            r = g.lastRow();
            const auto found = figures.constFind(db::toInt((*it)[0]));
            const auto fig = [&](int k) { return found == figures.cend() ? 0.0 : (*found)[k]; };
            // Each cell's figure as shown, for the sums.
            std::array<double, kCols> shown{};
            const auto set = [&](int k, double v, const QString& format) {
                g.setText(r, k, Numbers::Format(v, format));
                shown[k] = Numbers::FormatValue(v, format);
            };
            g.setText(r, 0, QString::number(++serial));
            g.setText(r, 1, "  " + db::toText((*it)[2]));
            g.setText(r, 2, db::toText((*it)[3]));
            set(3, fig(1), qf);
            set(4, fig(4) - fig(5), qf);
            set(5, fig(5), qf);
            set(6, fig(2) - fig(3), qf);
            set(7, fig(3), qf);
            set(8, fig(6), qf);
            g.setText(r, 9, QStringLiteral("0"));
            set(10, fig(7), qf);
            g.setText(r, 11, QStringLiteral("0"));
            set(12, fig(8), qf);
            set(13, fig(9), af);
            set(14, fig(10), af);
            if (a.condensed) g.setRowHeight(r, 0);
            for (int k = kFirstSum; k <= kLastSum; ++k) {
                const double sum = catSums[k].value + shown[k];
                catSums[k].value = Numbers::FormatValue(sum, af);
                catSums[k].last = sum;
            }
            g.addRow();
        }
        r = g.addRow();
        g.setText(r, 1, QStringLiteral("TOTAL"));
        for (int k = kFirstSum; k <= kLastSum; ++k) g.setText(r, k, catSums[k].shown(af));
        g.addRow();
        for (int k = kFirstSum; k <= kLastSum; ++k) {
            total.v[k] = plainNumber(val(total.v[k]) + catSums[k].value);
            catSums[k] = {QStringLiteral("0"), 0, std::nullopt};
        }
    }
    DrawLineOnGrid(g, g.addRow(), kFirstSum, "-");
    const int t = g.addRow();
    g.setText(t, 1, QStringLiteral("TOTAL"));
    for (int k = kFirstSum; k <= kLastSum; ++k)
        if (!total.v[k].isEmpty()) g.setText(t, k, amt(val(total.v[k])));
    DrawLineOnGrid(g, g.addRow(), kFirstSum, "=");
    g.addRow();
    g.refreshViews();
}

} // namespace reports
