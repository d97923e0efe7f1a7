/*
 * Carries a run's result out on a report window's state and supplies the steps that shape the
 * filled grid. runInto fills first, then applies the steps in the order the selector listed them,
 * so a step sees the rows, texts and widths left by those before it. The step builders return
 * closures that hold their settings by value, because they run after the selector's run has
 * returned.
 */
#include "reports/selector/RunOutput.h"

#include "core/Dates.h"

namespace reports::selector {

using namespace reportwindow;

namespace {
bool rowEmpty(const ReportGrid& g, int r)
{
    for (int c = 0; c < g.cols(); ++c)
        if (!g.text(r, c).isEmpty()) return false;
    return true;
}
} // namespace

bool runInto(const RunOutput& out, ReportState& s)
{
    if (out.kind == RunOutput::Kind::Procedure) {
        // The text left in lastError is the one sign that a procedure failed, so an older error
        // must go first.
        s.lastError.clear();
        if (out.procedure.call) out.procedure.call(s);
        if (!s.lastError.isEmpty()) return false;
        for (const GridStep& step : out.after) step(s.grid);
        return true;
    }
    if (out.kind != RunOutput::Kind::Window) return false;
    const WindowQuery& q = out.query;
    s.lastError.clear();
    if (!FillExcelReport(s, q.parent, q.title, q.displayType, q.from, q.to, {}, false, q.child, q.parentKey,
                         q.childKey))
        return false;
    ReportGrid& g = s.grid;
    // A period without rows keeps only the heading row.
    if (g.rows() == 2 && rowEmpty(g, 1)) g.setRows(1);
    // The spare column after the query's columns.
    g.setCols(g.cols() + 1);
    // Set before the shaping steps, so that a widths step can still override it.
    g.setColWidth(g.cols() - 1, -1);
    for (const GridStep& step : q.shape) step(g);
    g.refreshViews();
    return true;
}

GridStep headings(const QString& format)
{
    return [format](ReportGrid& g) { g.setFormatString(format); };
}

GridStep sums(const QList<int>& cols)
{
    return [cols](ReportGrid& g) {
        QList<int> inside;
        // A column beyond the grid is dropped, so one list can serve results of different widths.
        for (int c : cols)
            if (c < g.cols()) inside << c;
        SumupCols(g, 1, inside);
    };
}

GridStep dates(const QString& cols)
{
    // Dates come as "yyyy-MM-dd" (with or without a time after a blank).
    return [cols](ReportGrid& g) {
        for (const QString& part : cols.split(',', Qt::SkipEmptyParts)) {
            const int c = part.trimmed().toInt();
            for (int r = 1; r < g.rows(); ++r) {
                const QString t = g.text(r, c).trimmed();
                // "2024-04-01 00:00:00" and "2024-04-01T00:00:00" both give "2024-04-01". Text
                // that is no date, such as a total's label, stays as it is.
                const QString head = t.section(' ', 0, 0).section('T', 0, 0);
                QDate d = QDate::fromString(head, Qt::ISODate);
                if (!d.isValid()) d = Dates::parse(head);
                if (d.isValid()) g.setText(r, c, Dates::format(d, "dd-MMM-yyyy"));
            }
        }
    };
}

GridStep widths(const QList<double>& w, bool shares)
{
    return [w, shares](ReportGrid& g) {
        QList<double> inside = w.mid(0, g.cols());
        MangeColumnWidth(g, shares, inside);
    };
}

GridStep mergeColumn0()
{
    return [](ReportGrid& g) { g.mergeColumn0 = true; };
}

GridStep partyTotals(int a, int t)
{
    return [a, t](ReportGrid& g) {
        QString prev;
        double sum = 0;
        const int last = g.rows() - 1;
        // With A 10, A 5, B 7 and a closing row, row 2 loses its A and gets 15 in column t, and
        // row 3 gets 7. The last row is just compared with, so the data needs a row after it.
        for (int r = 1; r <= last; ++r) {
            if (r + 1 > g.rows() - 1) continue;
            sum += val(g.text(r, a));
            if (prev.isEmpty()) prev = g.text(r, 0);
            if (g.text(r + 1, 0) == prev) {
                g.setText(r + 1, 0, QString());
            } else {
                g.setText(r, t, plainNumber(sum));
                sum = 0;
                prev = g.text(r + 1, 0);
            }
        }
    };
}

GridStep partySubTotals(int a, int s, bool eachToTop)
{
    return [a, s, eachToTop](ReportGrid& g) {
        QString prev;
        double sum = 0;
        int r = 1;
        bool inserted = false;
        // Rows are inserted by moving the rest down one row.
        auto insertRow = [&g](int at) {
            g.addRow();
            // From the bottom up, so that no row is overwritten before it has been copied.
            for (int row = g.rows() - 1; row > at; --row) {
                for (int c = 0; c < g.cols(); ++c) {
                    *g.cellRef(row, c) = g.cell(row - 1, c);
                }
                g.setRowData(row, g.rowData(row - 1));
                g.setRowHeight(row, g.rowHeight(row - 1));
            }
            for (int c = 0; c < g.cols(); ++c) *g.cellRef(at, c) = GridCell{};
            g.setRowData(at, 0);
            g.setRowHeight(at, -1);
        };
        g.topRow = 1;
        // With A 10, A 5, B 7 and a rule, a row goes in before A (0), before B (15) and before the
        // rule (7); the first is removed at the end.
        while (r <= g.rows() - 2) {
            const QString p = g.text(r, 0);
            if (!p.isEmpty() && (p != prev || prev.isEmpty())) {
                prev = p;
                // The row above is the rule that closes the data, so the last run already has its
                // sub-total.
                if (g.text(r - 1, 0).contains(QLatin1String("__________"))) break;
                insertRow(r);
                inserted = true;
                g.setText(r, 4, QStringLiteral("Sub Total : "));
                g.setText(r, s, amt(sum));
                g.setBold(r, s);
                if (eachToTop) g.topRow = r;
                // Row r is now the sub-total and r + 1 the run's first row, which keeps its texts
                // and starts the new sum.
                r += 2;
                sum = val(g.text(r - 1, a));
                continue;
            }
            if (p == prev) {
                // Party and area show once per run.
                g.setText(r, 0, QString());
                g.setText(r, 1, QString());
                sum += val(g.text(r, a));
            }
            ++r;
        }
        // The first sub-total row (before the first run, always 0) goes; the
        // top row stays on the sub-total it names.
        if (inserted) g.removeRow(1);
    };
}

} // namespace reports::selector
