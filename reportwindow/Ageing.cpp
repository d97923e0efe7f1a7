// Column-wise ageing of customer balances (FillColumnAgeing).

#include "reportwindow/AccountsBooks.h"

#include "core/Dates.h"
#include "core/Numbers.h"
#include "core/db/Dialect.h"
#include "core/ui/Prompt.h"
#include "reportwindow/GridHelpers.h"

#include <QHash>
#include <cmath>

namespace reportwindow {

void FillColumnAgeing(ReportState& s, qint64, const std::vector<ListEntry>& list, const QDate& fromDate,
                      const QDate& toDate, const QString& routeName, const QString& displayType)
{
    s.from = fromDate;
    s.to = toDate;
    s.displayType = displayType;
    s.caption = QStringLiteral("SALES AGEING ANALYSIS ON ") + captionDate(toDate) + QStringLiteral("\n") +
                QStringLiteral("  MODE : ") + routeName;
    ReportGrid& g = s.grid;
    g.setRows(0);
    g.reset(1);   // before the headings: reset clears the rows
    g.setFormatString(QStringLiteral("<Party Name|>Total  |> >45|> >30   | >15   |> >8 |> Rest |> Credit|"));
    g.setCols(8);
    g.setColShare(0, 0.28);
    for (int c = 1; c < 8; ++c) g.setColShare(c, 0.1);

    // The periods examined, most recent first: list entries from the third
    // last back to the first. Each ticked window goes into the column named
    // by the ticked period before it (" Rest " for the first), the remainder
    // into the column of the last ticked period, so that the age columns of
    // a debit line add up to its balance and no amount lands in a hidden
    // column. Columns of periods not ticked are hidden.
    struct Window { int days; int column; };
    std::vector<Window> windows;
    int previousColumn = 6;   // " Rest "
    for (int i = int(list.size()) - 3; i >= 0; --i) {
        const int named = i + 2;
        if (!list[size_t(i)].selected) {
            g.setColWidth(named, 0);
            continue;
        }
        windows.push_back({int(Numbers::Val(list[size_t(i)].text)), previousColumn});
        previousColumn = named;
    }
    const int remainderColumn = previousColumn;

    const db::Database& db = s.db;
    const QString d = db.dialect().dateParam();
    try {
        // Balance and the net debits of every window, per customer, at once.
        QStringList sums{QStringLiteral("SUM(v.AmountD) - SUM(v.AmountC)")};
        db::Params params;
        QDate end = toDate;
        for (const Window& w : windows) {
            const QDate start = end.addDays(-w.days);
            sums << QStringLiteral("SUM(CASE WHEN v.TrDate > %1 AND v.TrDate <= %1 THEN v.AmountD - v.AmountC ELSE 0 END)")
                        .arg(d);
            params << start << end;
            end = start;
        }
        params << toDate;
        const auto rows = db.rows(
            QStringLiteral("SELECT l.LID, l.LAliasName, l.Address, %1 FROM tblLedger l JOIN tblVoucher v ON v.DrLID = l.LID "
                           "WHERE v.Optional = 0 AND v.TrDate <= %2 AND UPPER(l.GroupName) = 'CUSTOMER' "
                           "GROUP BY l.LID, l.LAliasName, l.Address ORDER BY l.LAliasName")
                .arg(sums.join(QStringLiteral(", ")), d),
            params);
        for (const db::Row& r : rows) {
            const double balance = db::toDouble(r[3]);
            if (std::abs(balance) < 0.005) continue;
            const int row = g.lastRow();
            g.setRowData(row, qint32(db::toInt(r[0])));
            QString addr = db::toText(r[2]);
            addr.replace(QStringLiteral("\r\n"), QStringLiteral(","));
            addr.replace(QLatin1Char('\n'), QLatin1Char(','));
            addr.replace(QLatin1Char('\r'), QLatin1Char(','));
            g.setText(row, 0, db::toText(r[1]) + QStringLiteral(" , ") + addr);
            g.setText(row, 1, amt(balance));
            double R = val(g.text(row, 1));
            if (R < 0) g.setText(row, 7, amt(std::abs(R)));
            for (size_t k = 0; k < windows.size() && R > 0; ++k) {
                const double W = db::toDouble(r[int(4 + k)]);
                if (W <= 0) continue;
                g.setText(row, windows[k].column, amt(R > W ? W : R));
                R -= W;
            }
            if (R > 0) g.setText(row, remainderColumn, amt(R));
            g.addRow();
        }
        g.addRow();
        g.setCols(9);
        const int rule = g.lastRow();
        DrawLineOnGrid(g, rule, 1);
        const int totals = g.addRow();
        for (int c = 1; c <= 7; ++c) {
            double sum = 0;
            for (int r = 1; r < rule; ++r) sum += val(g.text(r, c));
            g.setText(totals, c, amt(sum));
        }
        const int last = g.addRow();
        DrawLineOnGrid(g, last, 0);
        FillStyletoFlexGrid(g);
        g.refreshViews();
        s.lastError.clear();
    } catch (const db::DbError& e) {
        s.lastError = e.text();
        ui::warn(e.text());
    }
}

} // namespace reportwindow
