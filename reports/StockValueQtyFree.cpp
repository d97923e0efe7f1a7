// The stock registers with free quantities by manufacturer and by marketing
// company. Every figure comes from a handful of grouped statements whatever
// the number of items; the rows, subtotals and totals are laid out here.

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
#include <QMap>
#include <array>
#include <optional>

namespace reports {

using reportwindow::amt;
using reportwindow::dateText;
using reportwindow::DrawLineOnGrid;
using reportwindow::ReportGrid;

namespace {

constexpr int kCols = 23;
constexpr int kFirstSum = 3, kLastQty = 12;

QString qtyFormat()
{
    const QString f = gSettings().gQtyFormat;
    return f.isEmpty() ? QStringLiteral("#0.00") : f;
}

// The quantity and amount patterns, read once for the register's cells.
struct Formats {
    Numbers::Formatter qty{qtyFormat()}, amt{reportwindow::amtFormat()};
    const Numbers::Formatter& of(int col) const { return col <= kLastQty ? qty : amt; }
};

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
    explicit Sums(const Formats& f) : formats(f) {}
    const Formats& formats;
    int kLastSum = 21;
    std::array<std::optional<double>, kCols> v{};
    void add(int c, double x) { v[c] = formats.of(c).shown(v[c].value_or(0) + x); }
    // The figures of a row as its cells show them.
    void addRow(const std::array<double, kCols>& shown) {
        for (int c = kFirstSum; c <= kLastSum; ++c) add(c, shown[c]);
    }
    void addSums(const Sums& o) {
        for (int c = kFirstSum; c <= kLastSum; ++c) add(c, o.v[c].value_or(0));
    }
    void zero() {
        for (int c = kFirstSum; c <= kLastSum; ++c) v[c] = 0.0;
    }
    void write(ReportGrid& g, int r) const {
        for (int c = kFirstSum; c <= kLastSum; ++c)
            if (v[c]) g.setText(r, c, formats.of(c).text(*v[c]));
    }
};

const QString kFormat =
    "<SlNo |<Particulars |<Unit |>OP.St |>Pur |>P.Free |>S.Ret |>Total |>Sale |>S.Free |>P.Ret |>Adj |>Closing "
    "|>AvgPRate |>AvgSRate |>AvgMRP |>SalesVal |>Stock.Val|>SalesRetVal |>Net Sales(Sales)-(Returns)";
const QString kFreeFormat = kFormat + "|SalesFreeVal|Last30daysSalesVal";

void setWidths(ReportGrid& g, int cols)
{
    for (int c = 0; c < cols; ++c) {
        const double share = c == 0 || c == 2 ? 0.03 : c == 1 ? 0.15 : c <= 11 ? 0.04 : c == 12 ? 0.05
                             : c == 13 ? 0.06 : 0.07;
        g.setColShare(c, share);
    }
}

// The item row, cells in the order the register derives them from each other.
// Each cell's figure as shown is kept beside it for the cells derived from it
// and for the sums.
std::array<double, kCols> fillItem(ReportGrid& g, int r, int serial, const QString& name, const QString& unit,
                                   const ItemFigures& f, bool withFree, const Formats& formats)
{
    std::array<double, kCols> shown{};
    const auto set = [&](int c, double v, const Numbers::Formatter& format) {
        g.setText(r, c, format.text(v, &shown[c]));
    };
    const auto setQty = [&](int c, double v) { set(c, v, formats.qty); };
    const auto setAmt = [&](int c, double v) { set(c, v, formats.amt); };
    const auto num = [&](int c) { return shown[c]; };
    g.setText(r, 0, QString::number(serial));
    g.setText(r, 1, " " + name);
    g.setText(r, 2, unit.trimmed());
    setQty(3, f.opening);
    setQty(5, f.purchaseFree);
    setQty(4, f.purchaseQty - num(5));
    setQty(6, f.salesRet);
    setQty(7, num(3) + num(4) + num(5) + num(6));
    setQty(9, f.salesFree);
    setQty(8, f.salesQty - num(9));
    setQty(10, f.purchaseRet);
    setQty(11, f.adjustment);
    setQty(12, f.closing);
    setAmt(13, f.prate);
    setAmt(14, f.srate);
    if (withFree) setAmt(20, num(9) * num(14));
    setAmt(15, f.mrp);
    setAmt(16, f.salesValue);
    setAmt(17, num(12) > 0 ? num(13) * num(12) : 0);
    if (num(12) > 0) setAmt(13, num(17) / num(12));
    if (withFree) setAmt(21, f.last30.value_or(0));
    setAmt(18, f.returnValue);
    setAmt(19, num(16) - num(18));
    return shown;
}

// What tells the two registers apart.
struct Spec {
    QDate from, to;
    bool condensed = false;
    qint64 category = 0;
    bool byMarketing = false;
    bool allGroups = true;
    qint64 manufacturer = -1;   // one-group mode by manufacturer
    QString marketing{};        // one-group mode by marketing name
};

// A group's key as the item query gives it (marketing names without regard to case).
QString groupKey(const QVariant& v, bool byMarketing)
{
    return byMarketing ? db::toText(v).toLower() : db::toText(v);
}

// The condition on the item's marketing name; the column is compared as it
// is, so that letter case counts as the column's own collation says. A null
// and an empty name are the same name.
QString marketingIs(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("(i.Marketing IS NULL OR i.Marketing = '')")
                          : QStringLiteral("i.Marketing = ?");
}
db::Params marketingParams(const QString& name) { return name.isEmpty() ? db::Params{} : db::Params{name}; }

// The distinct marketing names as groups (key, name, nothing), a null name as
// the empty one, spellings that differ in case alone as one, in name order.
std::vector<db::Row> marketingGroups(const std::vector<db::Row>& names)
{
    QMap<QString, QString> byKey;
    for (const db::Row& r : names) {
        const QString name = db::toText(r[0]);
        const QString key = name.toLower();
        if (!byKey.contains(key) || name < byKey.value(key)) byKey.insert(key, name);
    }
    std::vector<db::Row> out;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it) out.push_back(db::Row{nullptr, {it.key(), it.value(), QString()}});
    return out;
}

void freeRegister(ReportState& s, const Spec& a)
{
    const bool withFree = !a.byMarketing;
    const int cols = withFree ? kCols : 21;
    const int lastSum = withFree ? 21 : 19;
    ReportGrid& g = s.grid;
    g.setCols(cols);
    g.reset(1);
    g.setFormatString(withFree ? kFreeFormat : kFormat);
    setWidths(g, withFree ? cols : 20);
    if (!withFree) g.setColWidth(20, 0);

    const QString d = s.db.dialect().dateParam();
    const QString marketing = "i.Marketing";
    // The items the register lists: active, of the category, of the group(s).
    Query itemCond{" WHERE COALESCE(i.ActiveStatus, 0) = 1"};
    if (a.category > 0) itemCond.add(" AND i.CategoryID = ?", {a.category});
    if (!a.allGroups) {
        if (a.byMarketing) itemCond.add(" AND " + marketingIs(a.marketing), marketingParams(a.marketing));
        else itemCond.add(" AND i.MnfID = ?", {a.manufacturer});
    }

    // Every item of every group: the ledger and the bills are summed without a
    // join to the items, which would make the planners walk the ledger item by
    // item (on PostgreSQL a random read per ledger row); the listed items pick
    // their figures from the sums.
    const bool everyItem = a.allGroups && a.category <= 0;
    const bool sqlite = s.db.engine() == db::Engine::SQLite;
    std::vector<db::Row> groups, itemRows, rates, returns;
    std::vector<std::vector<db::Row>> passes;
    int ledgerParts = 1;
    try {
        // The ledger's pass over every item is shared out by item among side
        // connections on SQLite (PostgreSQL shares each scan among its own
        // processes), the bills' pass by date; the parts' bounds only divide
        // the work, whatever has been saved since. The items' ledger rows lie
        // unevenly (a few items move most), so the parts hold equal shares of
        // the rows as the ledger's totals count them, not equal spans of ids.
        std::vector<std::pair<QVariant, QVariant>> itemRanges{{QVariant(), QVariant()}};
        if (everyItem && sqlite) {
            std::vector<std::pair<qint64, qint64>> weights;
            s.db.eachRow("SELECT ItemID, SUM(LedgerRows) FROM tblStockTotal GROUP BY ItemID", {},
                         [&](const db::Row& r) { weights.emplace_back(db::toInt(r.values[0]), db::toInt(r.values[1])); });
            itemRanges = db::splitByWeight(std::move(weights), db::sideParts());
        }
        ledgerParts = int(itemRanges.size());

        // One pass over the ledger up to the last day: a filtered sum per column
        // (a row adds only to the sums whose condition it meets).
        const QString q = "COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)";
        const QString fr = "COALESCE(h.FreeQtyIn, 0) - COALESCE(h.FreeQtyOut, 0)";
        const QString kind = "COALESCE(h.VchType, '')";
        const QString inPeriod = "h.VchDate >= " + d + " AND ";
        const auto sumIf = [](const QString& expr, const QString& cond) {
            return "SUM(" + expr + ") FILTER (WHERE " + cond + "), ";
        };
        const db::Params op = kinds::opening(), sk = kinds::sales(), pk = kinds::purchase(),
                         prk = kinds::purchaseReturn(), srk = kinds::salesReturn(), named = kinds::named();
        std::vector<db::SideStatement> side;
        for (const auto& [low, high] : itemRanges) {
            Query l{"SELECT h.ItemID, " + sumIf(q, kind + " IN " + kinds::marks(op) + " OR h.VchDate < " + d),
                    op + db::Params{a.from}};
            l.add(sumIf("0 - (" + q + ")", inPeriod + kind + " IN " + kinds::marks(sk)), db::Params{a.from} + sk);
            l.add(sumIf("0 - (" + fr + ")", inPeriod + kind + " IN " + kinds::marks(sk)), db::Params{a.from} + sk);
            l.add(sumIf(q, inPeriod + kind + " IN " + kinds::marks(pk)), db::Params{a.from} + pk);
            l.add(sumIf(fr, inPeriod + kind + " IN " + kinds::marks(pk)), db::Params{a.from} + pk);
            l.add(sumIf("0 - (" + q + ")", inPeriod + kind + " IN " + kinds::marks(prk)), db::Params{a.from} + prk);
            l.add(sumIf(q, inPeriod + kind + " IN " + kinds::marks(srk)), db::Params{a.from} + srk);
            l.add(sumIf(q, inPeriod + kind + " NOT IN " + kinds::marks(named)), db::Params{a.from} + named);
            if (everyItem) {
                l.add("SUM(" + q + ") FROM tblStockHistory h WHERE h.VchDate <= " + d, {a.to});
                if (!low.isNull()) l.add(" AND h.ItemID >= ?", {low});
                if (!high.isNull()) l.add(" AND h.ItemID < ?", {high});
                l.add(" GROUP BY h.ItemID");
            } else {
                l.add("SUM(" + q + ") FROM tblStockHistory h JOIN tblItemMaster i ON i.ItemID = h.ItemID");
                l.add(itemCond.sql + " AND h.VchDate <= " + d + " GROUP BY h.ItemID",
                      itemCond.params + db::Params{a.to});
            }
            side.push_back({l.sql, l.params, db::LargePass::Shape::Parallel, db::LargePass::Reads::Cached});
        }

        // The period's sales value and the quantity of the 30 days up to the
        // first day, from the bills of those days (in two halves on SQLite).
        const QDate from30 = a.from.addDays(-30);
        const QDate first = std::min(a.from, from30), last = std::max(a.to, a.from);
        std::vector<std::pair<QDate, QDate>> billDays{{first, last}};
        if (sqlite && first.daysTo(last) > 1) {
            const QDate mid = first.addDays(first.daysTo(last) / 2);
            billDays = {{first, mid}, {mid.addDays(1), last}};
        }
        for (const auto& [low, high] : billDays) {
            Query sv{"SELECT l.ItemId, SUM(CASE WHEN b.InvDate >= " + d + " AND b.InvDate <= " + d +
                         " THEN l.Amount END), SUM(CASE WHEN b.InvDate >= " + d + " AND b.InvDate <= " + d +
                         " THEN l.Qty END) FROM tblSales b JOIN tblSalesItem l ON l.InvID = b.InvId" +
                         (everyItem ? QString() : QStringLiteral(" JOIN tblItemMaster i ON i.ItemID = l.ItemId")),
                     {a.from, a.to, from30, a.from}};
            // "Not cancelled" is written so that the planners can count the
            // bills it keeps from the column's statistics (they guess 1 in 200
            // for a function of it, and PostgreSQL then looks up each bill's
            // lines one by one instead of joining the two tables whole).
            sv.add((everyItem ? QStringLiteral(" WHERE 1 = 1") : itemCond.sql) +
                       " AND (b.Cancelled IS NULL OR b.Cancelled = 0) "
                       "AND b.VchType IN " + kinds::marks(sk) + " AND b.InvDate >= " + d + " AND b.InvDate <= " + d +
                       " GROUP BY l.ItemId",
                   (everyItem ? db::Params{} : itemCond.params) + sk + db::Params{low, high});
            // The bills' lines are sorted by item to be summed.
            side.push_back({sv.sql, sv.params, db::LargePass::Shape::Parallel, db::LargePass::Reads::Cached});
        }

        // The small statements run on the window's own connection meanwhile.
        passes = db::readSideBySide(s.db, side, [&] {
            // Groups with at least one item that has a batch.
            Query m = a.byMarketing
                          ? Query{"SELECT DISTINCT i.Marketing FROM tblItemMaster i "
                                  "JOIN tblManufacturers m ON m.MnfID = i.MnfID WHERE EXISTS (SELECT 1 FROM tblStock st "
                                  "WHERE st.ItemID = i.ItemID)"}
                          : Query{"SELECT DISTINCT m.MnfID, m.MnfName, m.MobileNo FROM tblManufacturers m "
                                  "JOIN tblItemMaster i ON i.MnfID = m.MnfID WHERE EXISTS (SELECT 1 FROM tblStock st "
                                  "WHERE st.ItemID = i.ItemID)"};
            if (!a.allGroups) {
                if (a.byMarketing) m.add(" AND " + marketingIs(a.marketing), marketingParams(a.marketing));
                else m.add(" AND m.MnfID = ?", {a.manufacturer});
            }
            if (!a.byMarketing) m.add(" ORDER BY m.MnfName, m.MnfID");
            groups = s.db.rows(m.sql, m.params);
            if (a.byMarketing) groups = marketingGroups(groups);

            itemRows = s.db.rows("SELECT i.ItemID, " + (a.byMarketing ? marketing : QStringLiteral("i.MnfID")) +
                                     ", i.ItemName, i.Unit FROM tblItemMaster i" + itemCond.sql +
                                     " ORDER BY i.ItemName, i.ItemID",
                                 itemCond.params);
            rates = everyItem
                        ? s.db.rows("SELECT st.ItemID, AVG(st.Mrp), AVG(st.Prate), AVG(st.SRate) FROM tblStock st "
                                    "GROUP BY st.ItemID")
                        : s.db.rows("SELECT st.ItemID, AVG(st.Mrp), AVG(st.Prate), AVG(st.SRate) FROM tblStock st "
                                    "JOIN tblItemMaster i ON i.ItemID = st.ItemID" + itemCond.sql +
                                        " GROUP BY st.ItemID",
                                    itemCond.params);
            Query rv{"SELECT dt.ItemID, SUM(dt.Amount) FROM tblStockJournal j JOIN tblStockJournalDetail dt "
                     "ON dt.VchID = j.VchID JOIN tblItemMaster i ON i.ItemID = dt.ItemID"};
            rv.add(itemCond.sql + " AND j.VchType IN " + kinds::marks(srk) + " AND j.VchDate >= " + d +
                       " AND j.VchDate <= " + d + " GROUP BY dt.ItemID",
                   itemCond.params + srk + db::Params{a.from, a.to});
            returns = s.db.rows(rv.sql, rv.params);
        });
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        g.setRows(1);
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    s.lastError.clear();

    QHash<qint64, ItemFigures> fig;
    fig.reserve(int(itemRows.size()));
    for (int part = 0; part < ledgerParts; ++part)
        for (const db::Row& r : passes[part]) {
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
    // The halves of the bills' pass add up.
    for (size_t part = ledgerParts; part < passes.size(); ++part)
        for (const db::Row& r : passes[part]) {
            ItemFigures& f = fig[db::toInt(r[0])];
            f.salesValue += db::toDouble(r[1]);
            if (!r[2].isNull()) f.last30 = f.last30.value_or(0) + db::toDouble(r[2]);
        }
    for (const db::Row& r : returns) fig[db::toInt(r[0])].returnValue = db::toDouble(r[1]);
    // The figures are all in `fig`: the rows go before the grid grows.
    std::vector<std::vector<db::Row>>().swap(passes);
    std::vector<db::Row>().swap(rates);
    std::vector<db::Row>().swap(returns);


    QHash<QString, QVector<const db::Row*>> itemsOf;
    for (const db::Row& r : itemRows) itemsOf[groupKey(r[1], a.byMarketing)].append(&r);

    const Formats formats;
    Sums groupSums(formats), total(formats);
    groupSums.kLastSum = total.kLastSum = lastSum;
    const QString kindText = a.byMarketing ? QStringLiteral("MarketedBy") : QStringLiteral("Manufacturer");
    for (const db::Row& m : groups) {
        const QString key = groupKey(m[0], a.byMarketing);
        const QString name = db::toText(m[1]);
        if (a.allGroups) {
            const int h = g.lastRow();
            g.setText(h, 1, a.byMarketing ? name : name + " " + db::toText(m[2]));
            g.setBold(h, 1);
            if (a.condensed) {
                g.setRowHeight(h, 0);
                if (h - 1 >= 1) g.setRowHeight(h - 1, 0);
            }
            g.addRow();
        } else {
            s.caption = "StockRegister " + kindText + " '" + name + "' With Value and Free From : " +
                        dateText(a.from) + " To " + dateText(a.to);
        }
        int serial = 0;
        for (const db::Row* it : itemsOf.value(key)) {
            const int r = g.lastRow();
            const qint64 id = db::toInt((*it)[0]);
            groupSums.addRow(fillItem(g, r, ++serial, db::toText((*it)[2]), db::toText((*it)[3]), fig.value(id),
                                      withFree, formats));
            if (a.condensed) g.setRowHeight(r, 0);
            g.addRow();
        }
        if (a.allGroups) {
            const int r = g.lastRow();
            groupSums.write(g, r);
            g.setText(r, 1, a.condensed ? name : QStringLiteral("Total"));
            g.addRow();
            g.addRow();
        }
        total.addSums(groupSums);
        groupSums.zero();
    }
    if (a.allGroups) g.removeRow(g.lastRow());
    DrawLineOnGrid(g, g.addRow(), kFirstSum, "-");
    const int t = g.addRow();
    g.setText(t, 1, QStringLiteral("TOTAL"));
    total.write(g, t);
    DrawLineOnGrid(g, g.addRow(), kFirstSum, "=");
    g.addRow();
    if (a.condensed) reportwindow::RemoveHiddenRows(g);
    g.refreshViews();
}

QString categoryText(const QString& name)
{
    return name.trimmed().compare(QLatin1String("<ALL>"), Qt::CaseInsensitive) == 0 ? QString() : name;
}

void setUp(ReportState& s, const QString& displayType, const QString& caption, const QDate& from, const QDate& to)
{
    s.displayType = displayType;
    s.caption = caption;
    s.from = from;
    s.to = to;
    s.showDetail = s.showRefresh = false;
}

} // namespace

void StockValueQtyFree(ReportState& s, const StockValueArgs& a)
{
    setUp(s, a.displayType,
          "StockRegister Manufacturer Summary With Value and Free & " + categoryText(a.categoryName) + " & From : " +
              dateText(a.from) + " To " + dateText(a.to),
          a.from, a.to);
    Spec spec{a.from, a.to, a.condensed, a.category};
    spec.allGroups = a.manufacturer < 0;
    spec.manufacturer = a.manufacturer;
    freeRegister(s, spec);
}

void StockValueQtyFreeMarketedBy(ReportState& s, const MarketedByArgs& a)
{
    setUp(s, a.displayType,
          "StockRegister MarketedBy Summary With Value and Free & " + categoryText(a.categoryName) + " & From : " +
              dateText(a.from) + " To " + dateText(a.to),
          a.from, a.to);
    Spec spec{a.from, a.to, a.condensed, a.category};
    spec.byMarketing = true;
    spec.allGroups = a.marketing.trimmed().isEmpty();
    spec.marketing = a.marketing;
    freeRegister(s, spec);
}

} // namespace reports
