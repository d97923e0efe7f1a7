// The two-sided statements: the profit and loss account and the balance
// sheet, with the stock valuation they share with the ratio analysis.

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/db/LargePass.h"
#include "core/ui/Prompt.h"
#include "reportwindow/GridHelpers.h"
#include "reportwindow/Statements.h"

#include <QHash>

#include <algorithm>
#include <cctype>
#include <optional>

namespace reportwindow {

namespace {

// The stock-history kinds that are opening stock, whatever their date.
const char* const kOpeningKinds =
    "('Opening Stock', 'OpeningStock', 'Opening', 'Opening StockLocal', 'OpeningStockLocal')";

struct Amount { QString name; double amount; };

void setUpTwoSided(ReportGrid& g, const QString& format)
{
    g.setCols(10);
    g.reset(1);
    g.setFormatString(format);
    const double shares[10] = {0.25, 0.1, 0.1, 0, 0, 0.25, 0.1, 0.1, 0, 0};
    for (int c = 0; c < 10; ++c) g.setColShare(c, shares[c]);
    g.setColWidth(4, 30);
    g.gridLineColor = QColor(Qt::white);
}

void blackDivider(ReportGrid& g)
{
    for (int r = 1; r < g.rows(); ++r) g.setBack(r, 4, QColor(Qt::black));
}

double sumCol(const ReportGrid& g, int col, int fromRow)
{
    double t = 0;
    for (int r = fromRow; r < g.rows(); ++r) t += val(g.text(r, col));
    return t;
}

// Texts equal as the books compare them: A-Z and a-z alike, nothing else folded.
bool sameText(const QString& a, const QString& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        QChar x = a[i], y = b[i];
        if (x == y) continue;
        if (x.unicode() < 128 && y.unicode() < 128 && std::tolower(x.unicode()) == std::tolower(y.unicode())) continue;
        return false;
    }
    return true;
}

// The day totals of every ledger over a few date windows, read in one pass:
// a window with an invalid From reaches back to the first posting. A ledger
// is "in" a window when it has a day total there (even one summing to 0).
// Given natures, only the ledgers that can count under a group of one of them
// are read: those of such a group, and those whose group name is one's name.
struct LedgerTotals {
    struct Window { QDate from, to; };
    struct Ledger {
        qint64 groupId = 0;
        QVariant groupKey;   // UPPER(GroupName); NULL without a group name
        QString name;
        std::vector<double> d, c;
        std::vector<bool> in;
    };
    struct Group { qint64 id; QString name; QString nature; };
    std::vector<Ledger> ledgers;   // in name order
    std::vector<Group> groups;     // in name order
};

LedgerTotals ledgerTotals(const db::Database& db, const std::vector<LedgerTotals::Window>& windows,
                         const QStringList& natures = {})
{
    const QString d = db.dialect().dateParam();
    QStringList sums;
    db::Params p;
    QDate first, last;
    bool open = false;
    for (const auto& w : windows) {
        if (!w.from.isValid()) open = true;
        else if (!first.isValid() || w.from < first) first = w.from;
        if (!last.isValid() || w.to > last) last = w.to;
    }
    for (const auto& w : windows) {
        // A window as wide as the rows read sums them all.
        if (w.to == last && (open ? !w.from.isValid() : w.from == first)) {
            sums << "SUM(t.AmountD)" << "SUM(t.AmountC)" << "COUNT(*)";
            continue;
        }
        const QString when = w.from.isValid() ? "t.TrDate >= " + d + " AND t.TrDate <= " + d : "t.TrDate <= " + d;
        for (const char* col : {"t.AmountD", "t.AmountC", "1"})
            sums << "SUM(CASE WHEN " + when + " THEN " + QLatin1String(col) + " ELSE 0 END)";
        for (int k = 0; k < 3; ++k) {
            if (w.from.isValid()) p << w.from;
            p << w.to;
        }
    }
    QString where = "t.Optional = 0 AND t.TrDate <= " + d;
    p << last;
    if (!open) {
        where += " AND t.TrDate >= " + d;
        p << first;
    }
    if (!natures.isEmpty()) {
        const QString in = "(" + QStringList(natures.size(), "?").join(", ") + ")";
        where += " AND t.LID IN (SELECT l.LID FROM tblLedger l WHERE l.AccountGroupID IN (SELECT g.AccountGroupID "
                 "FROM tblAccountGroup g WHERE g.Nature IN " + in + ") OR UPPER(l.GroupName) IN (SELECT "
                 "UPPER(g.AccountGroup) FROM tblAccountGroup g WHERE g.Nature IN " + in + "))";
        for (int k = 0; k < 2; ++k)
            for (const QString& n : natures) p << n;
    }
    LedgerTotals out;
    const size_t n = windows.size();
    for (const db::Row& r : db.rows(
             "SELECT l.AccountGroupID, UPPER(l.GroupName), l.LName, v.* FROM (SELECT t.LID, " + sums.join(", ") +
             " FROM tblLedgerDayTotal t WHERE " + where + " GROUP BY t.LID) v JOIN tblLedger l ON l.LID = v.LID "
             "ORDER BY l.LName", p)) {
        LedgerTotals::Ledger l;
        l.groupId = r[0].isNull() ? -1 : db::toInt(r[0]);
        l.groupKey = r[1];
        l.name = db::toText(r[2]);
        for (size_t k = 0; k < n; ++k) {
            l.d.push_back(db::toDouble(r[int(4 + 3 * k)]));
            l.c.push_back(db::toDouble(r[int(5 + 3 * k)]));
            l.in.push_back(db::toInt(r[int(6 + 3 * k)]) > 0);
        }
        out.ledgers.push_back(std::move(l));
    }
    for (const db::Row& r : db.rows("SELECT AccountGroupID, AccountGroup, Nature FROM tblAccountGroup "
                                    "ORDER BY AccountGroup, AccountGroupID"))
        out.groups.push_back({db::toInt(r[0]), db::toText(r[1]), db::toText(r[2])});
    return out;
}

// Groups chosen by `wanted` with their amounts (debit less credit), and the
// ledgers of each group name (upper-cased) in name order, over one window of
// the totals. Ledgers of one name under one group name count as one.
struct GroupSums {
    struct Group { qint64 id; QString name; QString nature; double dc; };
    std::vector<Group> groups;
    QHash<QString, std::vector<Amount>> ledgers;   // debit less credit
};

template <typename Wanted>
GroupSums groupSums(const LedgerTotals& totals, size_t window, Wanted wanted)
{
    GroupSums out;
    QHash<qint64, std::pair<double, double>> byGroup;
    struct Named { QString name; double d, c; };
    QHash<QString, std::vector<Named>> named;
    for (const auto& l : totals.ledgers) {
        if (!l.in[window]) continue;
        auto& g = byGroup[l.groupId];
        g.first += l.d[window];
        g.second += l.c[window];
        if (l.groupKey.isNull()) continue;
        auto& list = named[db::toText(l.groupKey)];
        if (!list.empty() && sameText(list.back().name, l.name)) {
            list.back().d += l.d[window];
            list.back().c += l.c[window];
        } else {
            list.push_back({l.name, l.d[window], l.c[window]});
        }
    }
    for (const auto& g : totals.groups) {
        const auto it = byGroup.constFind(g.id);
        if (it == byGroup.constEnd() || !wanted(g)) continue;
        out.groups.push_back({g.id, g.name, g.nature, it->first - it->second});
    }
    for (auto it = named.cbegin(); it != named.cend(); ++it) {
        auto& list = out.ledgers[it.key()];
        for (const Named& l : it.value()) list.push_back({l.name, l.d - l.c});
    }
    return out;
}

bool natureIn(const LedgerTotals::Group& g, std::initializer_list<const char*> natures)
{
    for (const char* n : natures)
        if (sameText(g.nature, QLatin1String(n))) return true;
    return false;
}

bool isNature(const GroupSums::Group& g, const char* nature) { return g.nature.compare(nature, Qt::CaseInsensitive) == 0; }

} // namespace

double StockValue(const db::Database& db, const QDate& before, const QDate& upTo)
{
    const QString d = db.dialect().dateParam();
    const QString which = before.isValid()
        ? "(h.VchDate < " + d + " OR h.VchType IN " + QLatin1String(kOpeningKinds) + ")"
        : "h.VchDate <= " + d;
    return db::toDouble(db.scalar(
        "SELECT SUM(q.Q * s.Prate) FROM (SELECT h.ItemID, h.Batch, SUM(COALESCE(h.QtyIN, 0)) - "
        "SUM(COALESCE(h.QtyOut, 0)) AS Q FROM tblStockHistory h WHERE h.blnNonSaleable = 0 AND " + which +
        " GROUP BY h.ItemID, h.Batch) q JOIN tblStock s ON s.ItemID = q.ItemID AND s.Batch = q.Batch "
        "JOIN tblItemMaster i ON i.ItemID = q.ItemID WHERE i.ActiveStatus = 1",
        {before.isValid() ? before : upTo}));
}

namespace {

// The financial year (from 1 April) a date falls in, as tblStockTotal keys
// its totals, and that year's first and last days.
int yearOf(const QDate& d) { return d.month() < 4 ? d.year() - 1 : d.year(); }
QDate yearStart(int y) { return QDate(y, 4, 1); }
QDate yearEnd(int y) { return QDate(y + 1, 3, 31); }

constexpr int kEveryYear = 1 << 30;

// What the date index tells of the ledger's dates, read once per valuation.
struct LedgerDates {
    QDate first, last;   // of the dated rows (invalid: none)
    bool undated = false;
};

// Whether any ledger row is dated from `low` to `high` (both included).
bool anyDated(const db::Database& db, const QDate& low, const QDate& high)
{
    const QString d = db.dialect().dateParam();
    return !db.rows("SELECT 1 FROM tblStockHistory WHERE VchDate >= " + d + " AND VchDate <= " + d + " LIMIT 1",
                    {low, high})
                .empty();
}

// The stock before `before` (not of an opening kind) as whole financial
// years: the rows of the years below the returned one. Nothing when the date
// splits a year that has rows on both sides of it.
std::optional<int> yearsBefore(const db::Database& db, const LedgerDates& dates, const QDate& before)
{
    if (!before.isValid() || !dates.first.isValid() || dates.first >= before) return 1;   // no dated row before it
    const int y = yearOf(before);
    if (before == yearStart(y) || !anyDated(db, yearStart(y), before.addDays(-1))) return y;
    if (dates.last < before || !anyDated(db, before, yearEnd(y))) return y + 1;
    return std::nullopt;
}

// The stock up to `upTo` as whole financial years, as yearsBefore.
std::optional<int> yearsUpTo(const db::Database& db, const LedgerDates& dates, const QDate& upTo)
{
    if (!upTo.isValid()) return 1;
    if (!dates.last.isValid() || dates.last <= upTo) return kEveryYear;   // no dated row after it
    const int y = yearOf(upTo);
    if (upTo == yearEnd(y) || !anyDated(db, upTo.addDays(1), yearEnd(y))) return y + 1;
    if (dates.first > upTo || !anyDated(db, yearStart(y), upTo)) return y;
    return std::nullopt;
}

// The valuation from the ledger's totals per batch and financial year
// (tblStockTotal), when every date of it falls between two years or on a side
// of its year without rows: a row per batch and year instead of a row per
// movement. Each total is valued at its batch's rate as the ledger's rows are;
// the totals carry that rate (kept in step with the batches by the schema's
// triggers), so only the active items are joined, by their id.
std::optional<std::vector<double>> stockValuesByYear(const db::Database& db, const LedgerDates& dates,
                                                     const QList<QDate>& openings, const QDate& to)
{
    QStringList sums;
    db::Params values;
    // A total without its rate (refilled by an older program, which knows no
    // rates) is valued at its batch's rate, looked up for it alone.
    const QString value = "t.Qty * COALESCE(t.Prate, (SELECT s.Prate FROM tblStock s WHERE s.ItemID = t.ItemID AND " +
                          db.dialect().prefixKey("s.Batch") + " = " + db.dialect().prefixKey("t.Batch") + " LIMIT 1))";
    for (const QDate& before : openings) {
        const std::optional<int> y = yearsBefore(db, dates, before);
        if (!y) return std::nullopt;
        sums << "SUM(" + value + ") FILTER (WHERE t.Opening = 1 OR (t.FyYear > 0 AND t.FyYear < ?))";
        values << *y;
    }
    const std::optional<int> y = yearsUpTo(db, dates, to);
    if (!y) return std::nullopt;
    sums << "SUM(" + value + ") FILTER (WHERE t.FyYear > 0 AND t.FyYear < ?)";
    values << *y;
    const db::Row r = db.rows("SELECT " + sums.join(", ") + " FROM tblStockTotal t JOIN tblItemMaster i ON "
                              "i.ItemID = t.ItemID AND i.ActiveStatus = 1",
                              values)
                          .at(0);
    std::vector<double> out;
    for (const QVariant& v : r.values) out.push_back(db::toDouble(v));
    return out;
}

// The openings before each of the dates (ascending; or of an opening-stock
// kind) and the closing up to To. Whole financial years come from the
// ledger's totals per batch and year; otherwise one pass over the ledger.
// Each row is valued at its batch's rate as it is read: the batches of the
// active items (few) are joined first and the ledger is met with them once,
// by item and the batch as the books compare batches (letter case ignored),
// so no per-batch sums of the whole ledger are built and grouped.
//
// The pass does as little as it can for each row: a sum only looks at the
// rows it counts (FILTER), the kind is tested only for rows that sort below
// "openinh" (every spelling of the opening kinds does, most rows do not),
// and a date test that cannot fail is left out: the ends of the date index
// tell whether any row lies before the first date, or after To or without a
// date.
std::vector<double> stockValues(const db::Database& db, const QList<QDate>& openings, const QDate& to)
{
    const db::Dialect& dialect = db.dialect();
    const QString d = dialect.dateParam();
    const QString value = "(COALESCE(h.QtyIN, 0) - COALESCE(h.QtyOut, 0)) * s.Prate";
    const QString kind = dialect.prefixKey("h.VchType");
    const QString opening = "(" + kind + " < 'openinh' AND " + kind +
                            " IN ('opening stock', 'openingstock', 'opening', 'opening stocklocal', "
                            "'openingstocklocal'))";
    db::Transaction read(db, db::TxMode::ReadSnapshot);
    // The ends of the date index, read the same way whatever the dates (a
    // plan kept for any date could scan the whole ledger for a row that is
    // not there).
    const db::Row probe = db.rows("SELECT (SELECT MIN(VchDate) FROM tblStockHistory), "
                                  "(SELECT MAX(VchDate) FROM tblStockHistory), "
                                  "(SELECT 1 FROM tblStockHistory WHERE VchDate IS NULL LIMIT 1)")
                              .at(0);
    const LedgerDates dates{db::toDate(probe[0]), db::toDate(probe[1]), !probe[2].isNull()};
    if (std::optional<std::vector<double>> byYear = stockValuesByYear(db, dates, openings, to)) {
        read.commit();
        return *byYear;
    }
    const bool earlier = dates.first.isValid() && dates.first < openings[0];
    const bool later = (dates.last.isValid() && dates.last > to) || dates.undated;
    QStringList sums;
    db::Params values;
    for (int k = 0; k < openings.size(); ++k) {
        if (k == 0) {
            if (earlier) {
                sums << "SUM(" + value + ") FILTER (WHERE h.VchDate < " + d + " OR " + opening + ")";
                values << openings[0];
            } else {
                sums << "SUM(" + value + ") FILTER (WHERE " + opening + ")";
            }
        } else {
            // The rows from the first date up to this one that are no opening kind.
            sums << "SUM(CASE WHEN " + opening + " THEN 0 ELSE " + value + " END) FILTER (WHERE h.VchDate < " + d +
                        " AND h.VchDate >= " + d + ")";
            values << openings[k] << openings[0];
        }
    }
    if (later) {
        sums << "SUM(" + value + ") FILTER (WHERE h.VchDate <= " + d + ")";
        values << to;
    } else {
        sums << "SUM(" + value + ")";
    }
    std::vector<db::Row> rs;
    {
        const db::LargePass pass(db, db::LargePass::Shape::Joined);
        rs = db.rows("SELECT " + sums.join(", ") + " FROM tblStockHistory h JOIN (tblStock s JOIN tblItemMaster i "
                     "ON i.ItemID = s.ItemID AND i.ActiveStatus = 1) ON s.ItemID = h.ItemID AND " +
                         dialect.prefixKey("s.Batch") + " = " + dialect.prefixKey("h.Batch") +
                         " WHERE h.blnNonSaleable = 0",
                     values);
    }
    read.commit();
    const auto at = [&](int k) { return rs.empty() ? 0 : db::toDouble(rs[0][k]); };
    std::vector<double> out;
    for (int k = 0; k < openings.size(); ++k) out.push_back(k == 0 ? at(0) : at(0) + at(k));
    out.push_back(at(int(openings.size())));
    return out;
}

} // namespace

StockValues OpeningAndClosingStock(const db::Database& db, const QDate& from, const QDate& to)
{
    const std::vector<double> v = stockValues(db, {from}, to);
    return {v[0], v[1]};
}

int GetNextFreeRow(ReportGrid& grid, bool leftSide)
{
    const int col = leftSide ? 0 : 5;
    int found = 1;
    for (int r = grid.lastRow(); r >= 1; --r)
        if (!blank(grid.text(r, col))) {
            found = r + 1;
            break;
        }
    if (grid.rows() >= found) grid.addRow();
    return found;
}

namespace {

// What the profit and loss account reads: its stock values and group sums.
struct PandLFigures {
    StockValues stock;
    GroupSums sums;
};

const QStringList kPandLNatures{"Direct Expense", "Direct Income", "InDirect Expense", "InDirect Income"};

bool isPandLGroup(const LedgerTotals::Group& g)
{
    for (const QString& n : kPandLNatures)
        if (sameText(g.nature, n)) return true;
    return false;
}

double pandl(ReportState& s, const QDate& from, const QDate& to, double* grossProfit, const PandLFigures* known)
{
    s.displayType = "PandLAccount";
    s.from = from;
    s.to = to;
    s.helpContext = 4100;
    s.showDayBook = false;
    s.showRefresh = s.showDetail = true;
    ReportGrid& g = s.grid;
    try {
        const bool detail = s.detailPressed;
        PandLFigures read;
        if (!known) {
            db::Transaction snapshot(s.db, db::TxMode::ReadSnapshot);
            read.stock = OpeningAndClosingStock(s.db, from, to);
            read.sums = groupSums(ledgerTotals(s.db, {{from, to}}, kPandLNatures), 0, isPandLGroup);
            snapshot.commit();
            known = &read;
        }
        const auto [opening, closing] = known->stock;
        const GroupSums& sums = known->sums;
        s.caption = "Profit and Loss Account from :" + dateText(from) + "  To   " + dateText(to);
        setUpTwoSided(g, "<Particulars|>  |>Debit  |>VchNo  |SkipX|<Particulars|> |>Credit|||");
        const auto ledgersOf = [&](const GroupSums::Group& grp) { return sums.ledgers.value(grp.name.toUpper()); };

        g.setText(1, 0, "OpeningStock");
        g.setText(1, 2, amt(opening));
        for (const auto& grp : sums.groups) {
            if (!isNature(grp, "Direct Expense")) continue;
            const int r = g.addRow();
            g.setText(r, 0, grp.name);
            g.setText(r, 2, amt(grp.dc));
            if (detail)
                for (const Amount& l : ledgersOf(grp)) {
                    const int lr = g.addRow();
                    g.setText(lr, 0, "     " + l.name);
                    g.setText(lr, 1, amt(l.amount));
                }
        }
        s.show();
        for (const auto& grp : sums.groups) {
            if (!isNature(grp, "Direct Income")) continue;
            int r = GetNextFreeRow(g, false);
            g.setText(r, 5, grp.name);
            g.setText(r, 7, amt(-grp.dc));
            if (detail)
                for (const Amount& l : ledgersOf(grp)) {
                    ++r;
                    g.addRow();
                    g.setText(r, 5, "     " + l.name);
                    g.setText(r, 6, amt(-l.amount));
                }
        }
        const int cs = GetNextFreeRow(g, false);
        g.setText(cs, 5, "CLOSING STOCK");
        g.setText(cs, 7, amt(closing));
        const auto rowEmpty = [&](int r) {
            for (int c : {0, 1, 2, 5, 6, 7})
                if (!blank(g.text(r, c))) return false;
            return true;
        };
        while (g.lastRow() > 0 && rowEmpty(g.lastRow())) g.removeRow(g.lastRow());
        const int balancing = g.addRow();
        const double tDebit = sumCol(g, 2, 1), tCredit = sumCol(g, 7, 1);
        const int rule = g.addRow();
        g.setText(rule, 2, QString(20, '_'));
        g.setText(rule, 7, QString(20, '_'));
        const int totals = g.addRow();
        const bool profit = tCredit > tDebit;
        const double top = profit ? tCredit : tDebit;
        g.setText(totals, 2, amt(top));
        g.setText(totals, 7, amt(top));
        const double diff = std::abs(tCredit - tDebit);
        if (profit) {
            g.setText(balancing, 0, "Gross Profit");
            g.setText(balancing, 2, amt(diff));
        } else {
            g.setText(balancing, 5, "Gross Loss");
            g.setText(balancing, 7, amt(diff));
        }
        const int eq = g.addRow();
        g.setText(eq, 0, ".");
        g.setText(eq, 5, ".");
        g.setText(eq, 2, QString(23, '='));
        g.setText(eq, 7, QString(23, '='));
        const int carried = g.addRow();
        g.setText(carried, profit ? 5 : 0, profit ? "Gross Profit" : "Gross Loss");
        g.setText(carried, profit ? 7 : 2, amt(diff));
        if (grossProfit) *grossProfit = val(amt(tCredit - tDebit));

        const int c = g.lastRow();
        for (const auto& grp : sums.groups) {
            if (!isNature(grp, "InDirect Expense")) continue;
            const int gr = g.addRow();
            g.setText(gr, 0, grp.name);
            g.setText(gr, 2, amt(grp.dc));
            int r = GetNextFreeRow(g, true);
            if (detail)
                for (const Amount& l : ledgersOf(grp)) {
                    g.addRow();
                    g.setText(r, 0, "     " + l.name);
                    g.setText(r, 1, amt(l.amount));
                    ++r;
                }
        }
        for (const auto& grp : sums.groups) {
            if (!isNature(grp, "InDirect Income")) continue;
            int r = GetNextFreeRow(g, false);
            g.setText(r, 5, grp.name);
            g.setText(r, 7, amt(-grp.dc));
            ++r;
            if (detail)
                for (const Amount& l : ledgersOf(grp)) {
                    g.addRow();
                    g.setText(r, 5, "     " + l.name);
                    g.setText(r, 6, amt(-l.amount));
                    ++r;
                }
        }
        const double nDebit = sumCol(g, 2, c), nCredit = sumCol(g, 7, c);
        GetNextFreeRow(g, false);
        const int nTotals = g.addRow();
        g.setText(nTotals - 1, 2, QString(21, '_'));
        g.setText(nTotals - 1, 7, QString(21, '_'));
        if (nCredit > nDebit) {
            g.setText(nTotals, 2, amt(nCredit));
            g.setText(nTotals, 7, amt(nCredit));
            g.setText(nTotals - 2, 0, "Net Profit");
            g.setText(nTotals - 2, 2, amt(nCredit - nDebit));
        } else {
            g.setText(nTotals, 2, amt(nDebit));
            g.setText(nTotals, 7, amt(nDebit));
            g.setText(nTotals - 2, 5, "Net Loss");
            g.setText(nTotals - 2, 7, amt(nDebit - nCredit));
        }
        const int last = g.addRow();
        g.setText(last, 2, QString(25, '='));
        g.setText(last, 7, QString(25, '='));
        blackDivider(g);
        FillStyletoFlexGrid(g);
        return nCredit - nDebit;
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return 0;
    }
}

} // namespace

double PandLAccount(ReportState& s, const QDate& from, const QDate& to, double* grossProfit)
{
    return pandl(s, from, to, grossProfit, nullptr);
}

double YearResult(const db::Database& db, const QDate& yearStart, const QDate& upTo)
{
    db::Transaction snapshot(db, db::TxMode::ReadSnapshot);
    const std::vector<double> stock = stockValues(db, {yearStart}, upTo);
    const LedgerTotals totals = ledgerTotals(db, {{QDate(), upTo}}, kPandLNatures);
    snapshot.commit();
    double dc = 0;
    for (const auto& grp : groupSums(totals, 0, isPandLGroup).groups) dc += grp.dc;
    return Numbers::RoundHalfUp(-dc + stock[1] - stock[0], 2);
}

namespace {

// The first day of the financial year `d` falls in: the last day on or before
// it with the month and day of the company's year start (1 April without one).
QDate yearStartOf(const QDate& d, const QDate& companyStart)
{
    const QDate known = companyStart.isValid() ? companyStart : gLogin().gFyStartDate;
    const int month = known.isValid() ? known.month() : 4, day = known.isValid() ? known.day() : 1;
    QDate start(d.year(), month, std::min(day, QDate(d.year(), month, 1).daysInMonth()));
    if (start > d) start = QDate(d.year() - 1, month, std::min(day, QDate(d.year() - 1, month, 1).daysInMonth()));
    return start;
}

} // namespace

void BalanceSheet(ReportState& s, const QDate& from, const QDate& to)
{
    s.showDayBook = false;
    s.showRefresh = true;
    // The profit of the year, computed apart: this grid is not drawn over.
    ReportState profitRun;
    profitRun.db = s.db;
    profitRun.detailPressed = false;
    // The profit's period opens a day earlier than this sheet's: one pass
    // over the stock ledger values both openings; the day totals give the
    // profit's sums (of its own ledgers) and every balance up to To.
    PandLFigures profitFigures;
    GroupSums sums;
    double openingStock = 0, closingStock = 0, resultBefore = 0;
    QVariant openingLedger;
    // The sheet of a From inside the financial year splits the year's result
    // at From: the profit before it (the profit and loss account from the
    // year's first day to the day before From, stock included) and the
    // profit from From to To; its opening stock is the year's. The sheet from
    // the year's first day (or before it) takes the profit from the day
    // before From, and opens with the stock before From.
    QDate profitFrom = from.addDays(-1), sheetOpening = from;
    try {
        db::Transaction snapshot(s.db, db::TxMode::ReadSnapshot);
        const QDate yearStart =
            yearStartOf(from, db::toDate(s.db.scalar("SELECT FyStartDate FROM tblCompanyMaster ORDER BY CompanyId "
                                                     "LIMIT 1")));
        const bool inYear = from > yearStart;
        if (inYear) {
            profitFrom = from;
            sheetOpening = yearStart;
        }
        // The stock before the profit's period and before the sheet's
        // opening (ascending), and at To.
        const std::vector<double> stock =
            stockValues(s.db, {std::min(profitFrom, sheetOpening), std::max(profitFrom, sheetOpening)}, to);
        const double beforeProfit = inYear ? stock[1] : stock[0], beforeSheet = inYear ? stock[0] : stock[1];
        // One pass over the day totals: every balance up to To (window 0),
        // the profit's period (1) and the income and expenses before it (2).
        // The profit's groups pick their own ledgers from it by nature.
        const LedgerTotals totals =
            ledgerTotals(s.db, {{QDate(), to}, {profitFrom, to}, {QDate(), profitFrom.addDays(-1)}});
        openingLedger = s.db.scalar(
            "SELECT SUM(AmountC - AmountD) FROM tblVoucher WHERE Optional = 0 AND TrType = 'Opening' AND DrLID = 0 "
            "AND TrDate <= " + s.db.dialect().dateParam(), {to});
        snapshot.commit();
        profitFigures.stock = {beforeProfit, stock[2]};
        profitFigures.sums = groupSums(totals, 1, isPandLGroup);
        sums = groupSums(totals, 0, [](const LedgerTotals::Group& grp) {
            return grp.id == 10 ||
                   natureIn(grp, {"Capital", "LongTerm Liability", "Current Liability", "Current Asset", "Fixed Asset"});
        });
        openingStock = beforeSheet;
        closingStock = stock[2];
        // The result before the profit's period (what the trading and the
        // other income and expenses left), with the stock it gained from the
        // sheet's opening: the two profit lines together are the year's
        // result to To, and the sheet balances whatever its From.
        double before = 0;
        for (const auto& grp : groupSums(totals, 2, isPandLGroup).groups) before += grp.dc;
        resultBefore = Numbers::RoundHalfUp(-before + beforeProfit - beforeSheet, 2);
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return;
    }
    const double profit = pandl(profitRun, profitFrom, to, nullptr, &profitFigures);
    if (!profitRun.lastError.isEmpty()) return;
    s.displayType = "BalanceSheet";
    s.helpContext = 4200;
    s.from = from;
    s.to = to;
    s.showDetail = true;
    ReportGrid& g = s.grid;
    try {
        const bool detail = s.detailPressed;
        s.caption = "BalanceSheet as on:" + dateText(to);
        setUpTwoSided(g, "<Liabilities|>  |>Amount  |>VchNo  |SkipX|<Assets |>  |>Amount|||");
        const auto ledgersOf = [&](const GroupSums::Group& grp) { return sums.ledgers.value(grp.name.toUpper()); };
        const auto named = [](const GroupSums::Group& grp, const char* n) { return grp.name.compare(n, Qt::CaseInsensitive) == 0; };

        for (const auto& grp : sums.groups) {
            if (!isNature(grp, "Capital")) continue;
            GetNextFreeRow(g, true);
            const int r = g.lastRow();
            g.setText(r, 0, grp.name);
            g.setText(r, 2, amt(-grp.dc));
            if (detail)
                for (const Amount& l : ledgersOf(grp)) {
                    const int lr = g.addRow();
                    g.setText(lr, 0, "       " + l.name);
                    g.setText(lr, 1, amt(-l.amount));
                }
        }
        for (const auto& grp : sums.groups) {
            if (!isNature(grp, "LongTerm Liability")) continue;
            g.addRow();
            GetNextFreeRow(g, true);
            const int r = g.lastRow();
            g.setText(r, 0, grp.name);
            g.setText(r, 2, amt(-grp.dc));
            if (detail)
                for (const Amount& l : ledgersOf(grp)) {
                    const int lr = g.addRow();
                    g.setText(lr, 0, "       " + l.name);
                    g.setText(lr, 1, amt(-l.amount));
                }
        }
        for (const auto& grp : sums.groups) {
            if (!isNature(grp, "Current Liability") || named(grp, "SUPPLIER")) continue;
            int r = GetNextFreeRow(g, true);
            g.setText(r, 0, grp.name);
            g.setText(r, 2, amt(-grp.dc));
            if (detail)
                for (const Amount& l : ledgersOf(grp)) {
                    g.addRow();
                    ++r;
                    g.setText(r, 0, "       " + l.name);
                    g.setText(r, 1, amt(-l.amount));
                }
        }
        for (const auto& grp : sums.groups) {
            if (!isNature(grp, "Current Liability") || !named(grp, "SUPPLIER")) continue;
            g.addRow();
            const int r = GetNextFreeRow(g, true);
            g.setText(r, 0, "     " + grp.name);
            g.setText(r, 2, amt(-grp.dc));
        }
        if (resultBefore != 0) {
            const int r = GetNextFreeRow(g, true);
            g.setText(r, 0, "     Profit [Before " + dateText(from) + "]");
            g.setText(r, 2, amt(resultBefore));
        }
        if (profit != 0) {
            const int r = GetNextFreeRow(g, true);
            g.setText(r, 0, "     Profit [Current Year]");
            g.setText(r, 2, amt(profit));
        }
        {
            // Opening balances that balance (the ledger side of the openings
            // equal to the opening stock) leave no difference to show.
            const bool ledgerSide = openingLedger.isValid() && !openingLedger.isNull();
            const double t = ledgerSide ? db::toDouble(openingLedger) : 0;
            if (Numbers::RoundHalfUp(openingStock + t, 2) != 0) {
                const int r = GetNextFreeRow(g, true);
                if (!ledgerSide) {
                    g.setText(r, 0, "     Difference In Opening Balance");
                    g.setText(r, 2, amt(openingStock));
                } else {
                    g.setText(r, 0, "     Diff In Op Balance (Stock : " + plainNumber(openingStock) + ",  Ledger :" +
                                        plainNumber(t) + ")");
                    g.setText(r, 2, amt(openingStock + t));
                }
            }
        }
        const auto assetGroup = [&](const GroupSums::Group& grp, const QString& indent) {
            int r = GetNextFreeRow(g, false);
            g.setText(r, 5, grp.name);
            g.setText(r, 7, amt(grp.dc));
            if (detail)
                for (const Amount& l : ledgersOf(grp)) {
                    ++r;
                    if (r > g.lastRow()) g.addRow();
                    g.setText(r, 5, indent + l.name);
                    g.setText(r, 6, amt(l.amount));
                }
        };
        for (const auto& grp : sums.groups)
            if (isNature(grp, "Current Asset") && !named(grp, "CUSTOMER") && grp.id != 10) assetGroup(grp, "       ");
        for (const auto& grp : sums.groups)
            if (grp.id == 10) {
                const int r = GetNextFreeRow(g, false);
                g.setText(r, 5, grp.name);
                g.setText(r, 7, amt(grp.dc));
            }
        {
            const int r = GetNextFreeRow(g, false);
            g.setText(r, 5, "     CLOSING STOCK");
            g.setText(r, 7, amt(closingStock));
            g.addRow();
            GetNextFreeRow(g, false);
        }
        for (const auto& grp : sums.groups)
            if (isNature(grp, "Fixed Asset")) assetGroup(grp, "     ");
        const double left = sumCol(g, 2, 1), right = sumCol(g, 7, 1);
        blackDivider(g);
        int r = g.lastRow();
        if (!blank(g.text(r, 2)) || !blank(g.text(r, 7))) r = g.addRow();
        g.setText(r, 2, QString(20, '_'));
        g.setText(r, 7, QString(20, '_'));
        const int t = g.addRow();
        g.setText(t, 2, Numbers::Format(left, "#,##0.00"));
        g.setText(t, 7, Numbers::Format(right, "#,##0.00"));
        const int eq = g.addRow();
        g.setText(eq, 2, QString(25, '='));
        g.setText(eq, 7, QString(25, '='));
        FillStyletoFlexGrid(g);
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
    }
}

} // namespace reportwindow
