/*
 * Turns the result rows of the tax statements into sums that can be looked up by row key and
 * percentage, and supplies the grid helpers for showing them. Percentages pass through round3 both
 * when stored and when looked up, because they serve as floating-point map keys and must match
 * exactly. The SQL fragments and readLineSums depend on one fixed column order, so they have to
 * change together.
 */
#include "reports/TaxFrame.h"

#include "core/Numbers.h"

#include <algorithm>

namespace reports::frame {

using reportwindow::amt;
using reportwindow::val;

double round3(double rate)
{
    const double r = Numbers::Round(rate, 3);
    // Negative zero also equals 0 and is replaced here, otherwise rateText would give "-0".
    return r == 0 ? 0.0 : r;
}

QString rateText(double rate) { return QString::number(round3(rate), 'g', 15); }

std::vector<double> readRates(const db::Database& db, const Query& q)
{
    std::vector<double> out;
    for (const db::Row& r : db.rows(q.sql, q.params)) {
        if (r[0].isNull()) continue;
        const double x = round3(db::toDouble(r[0]));
        // Compared after rounding, so 18 and 18.0001 yield one rate.
        if (std::find(out.begin(), out.end(), x) == out.end()) out.push_back(x);
    }
    std::sort(out.begin(), out.end());
    return out;
}

QString keyOf(const QVariant& v)
{
    // Dates need one fixed form, since registers store sums under a result value and look them up
    // with a QDate.
    if (v.metaType().id() == QMetaType::QDate) return v.toDate().toString(Qt::ISODate);
    return db::toText(v);
}

PctSums LineSums::find(const QHash<QString, QMap<double, PctSums>>& m, const QString& key, double pct)
{
    const auto k = m.constFind(key);
    // An unknown key or percentage gives a PctSums with present false, which callers can tell from
    // a real sum of zero.
    if (k == m.constEnd()) return {};
    return k->value(round3(pct));
}

QString lineSumColumns(const QString& l)
{
    // With the row key in front these become r[1] to r[8] in readLineSums. The three separate sums
    // have no COALESCE, so a group without amounts stays null and is skipped there.
    return QStringLiteral("COALESCE(%1.CGSTTaxPer, 0), COALESCE(%1.SGSTTaxPer, 0), COALESCE(%1.IGSTTaxPer, 0), "
                          "SUM(%1.CGSTTaxAmt), SUM(%1.SGSTTaxAmt), SUM(%1.IGSTTaxAmt), "
                          "SUM(COALESCE(%1.CGSTTaxAmt, 0) + COALESCE(%1.SGSTTaxAmt, 0) + COALESCE(%1.IGSTTaxAmt, 0)), "
                          "SUM(%1.ITaxableAmt)").arg(l);
}

QString lineSumGroup(const QString& l)
{
    return QStringLiteral("COALESCE(%1.CGSTTaxPer, 0), COALESCE(%1.SGSTTaxPer, 0), COALESCE(%1.IGSTTaxPer, 0)").arg(l);
}

LineSums readLineSums(const db::Database& db, const Query& q) { return readLineSums(db.rows(q.sql, q.params)); }

LineSums readLineSums(const std::vector<db::Row>& rows)
{
    LineSums out;
    for (const db::Row& r : rows) {
        const QString key = keyOf(r[0]);
        const double total = db::toDouble(r[7]), taxable = db::toDouble(r[8]);
        const auto put = [&](QHash<QString, QMap<double, PctSums>>& m, const QVariant& pct, const QVariant& amount) {
            if (amount.isNull()) return;
            // Several groups can share one part's percentage, hence the adding. A group 9, 9, 0
            // with 90 CGST, 90 SGST and 1000 taxable adds amount 90, total 180 and taxable 1000
            // under CGST 9.
            PctSums& p = m[key][round3(db::toDouble(pct))];
            p.present = true;
            p.amount += db::toDouble(amount);
            p.total += total;
            p.taxable += taxable;
        };
        put(out.cgst, r[1], r[4]);
        put(out.sgst, r[2], r[5]);
        put(out.igst, r[3], r[6]);
    }
    return out;
}

QStringList groupHeadings(double rate)
{
    if (round3(rate) == 0) return {QString(), QString(), QString(), QString(), QString()};
    const QString r = rateText(rate), h = rateText(rate / 2);
    // The order is that of the cells fillGroup writes. Rate 18 gives "18 Total Tax Amount" first
    // and "9 CGST Tax" third.
    return {r + " Total Tax Amount ", r + " Total Taxable ", h + " CGST Tax", h + " SGST Tax", r + " IGST Tax"};
}

void startGrid(ReportGrid& g, int cols)
{
    g.setCols(0);
    g.setCols(cols);
    g.reset(1);
    for (int c = 0; c < cols; ++c) g.setColWidth(c, -1);
}

void setHeadings(ReportGrid& g, const QStringList& headings)
{
    g.setFormatString(headings.join('|'));
}

void putAmt(ReportGrid& g, Running& run, int row, int col, double value)
{
    g.setText(row, col, amt(value));
    // Reads the cell back, so the total is the sum of the printed figures, not of the unrounded
    // ones.
    run.add(col, val(g.text(row, col)));
}

} // namespace reports::frame
