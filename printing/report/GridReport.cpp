#include "printing/report/GridReport.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Prompt.h"
#include "core/ui/XlsxWriter.h"
#include "printing/report/ReportSetup.h"
#include "printing/report/ReportWindow.h"

#include <QRegularExpression>

namespace printing::report {

namespace {
constexpr int kMaxFields = 20;
constexpr int kTotalRow = 100;

bool isRuleText(const QString& t)
{
    static const QRegularExpression rule(R"(^(_+|-+|=+)$)");
    return rule.match(t.trimmed()).hasMatch();
}
} // namespace

GridPrintRows gridPrintRows(const GridSource& grid)
{
    GridPrintRows out;
    for (int c = 0; c < grid.cols(); ++c)
        if (grid.colWidth(c) >= 1) {
            out.widths << grid.colWidth(c);
            ++out.visibleColumns;
        }
    for (int r = 0; r < grid.rows(); ++r) {
        QStringList t;
        for (int c = 0; c < grid.cols() && t.size() < kMaxFields; ++c)
            if (grid.colWidth(c) >= 1) t << grid.text(r, c).left(50);
        const bool total = grid.rowData(r).toInt() == kTotalRow;
        if (r == 0 && !total) {
            out.caption = t;
            continue;
        }
        if (!t.isEmpty() && isRuleText(t.first())) continue;
        out.detail << t;
        out.total << total;
        if (total && out.firstTotal.isEmpty()) out.firstTotal = t;
    }
    return out;
}

QList<int> gridColumnShares(const QList<double>& widths)
{
    double sum = 0;
    for (double w : widths) sum += w;
    QList<int> shares;
    for (double w : widths) shares << (sum > 0 ? int(w / sum * 100) : 0);
    return shares;
}

std::unique_ptr<ReportDocument> prepareGridReport(const GridSource& grid, const QString& reportName,
                                                  const QString& heading, QString* error)
{
    const GridPrintRows rows = gridPrintRows(grid);
    const bool wide = rows.visibleColumns > 10;
    auto design = loadDesign(wide ? "rptHorizontalprint" : "rptVerticalprint", error);
    if (!design) return nullptr;
    runLoadHandler(*design);
    const int designCols = wide ? 19 : 10;
    auto ctl = [&](const QString& prefix, int k) { return design->control(prefix + QString::number(k)); };
    auto field = [&](int k) { return ctl("txtField", k); };

    // Column widths and places in proportion to the grid's.
    const QList<int> shares = gridColumnShares(rows.widths);
    const double span = wide ? 16000 : 10000, limit = wide ? 15500 : 11000;
    const int sized = wide ? 18 : 9, moved = wide ? 17 : 8;
    double x = 0;
    for (int k = 0; k < shares.size(); ++k) {
        double next = x;
        if (k < sized) {
            const double w = span * shares[k] / 100;
            for (const QString& p : {"Label", "txtField", "LabelSum"})
                if (auto* c = ctl(p, k + 1)) c->rect.setWidth(w);
            next = x + w + 100;
        }
        if (k < moved)
            for (const QString& p : {"Label", "txtField", "LabelSum"})
                if (auto* c = ctl(p, k + 2)) c->rect.moveLeft(next);
        if (next > limit) break;
        x = next;
    }

    // Captions; columns the grid does not fill print nothing (no placeholders).
    for (int k = 1; k <= designCols; ++k) {
        const bool used = k <= rows.visibleColumns;
        if (auto* c = ctl("Label", k)) {
            c->caption = rows.caption.value(k - 1);
            c->visible = used;
        }
        if (auto* c = field(k)) {
            c->visible = used;
            c->boldIfField = "ValueType";
            c->boldIfValue = "TOTAL";
        }
        // Total rows print in place; the footer repeats none of them.
        if (auto* c = ctl("LabelSum", k)) {
            c->caption.clear();
            c->visible = false;
        }
        // The first total row sets each column's alignment and amount format.
        const QString t = rows.firstTotal.value(k - 1);
        if (Numbers::Val(t) > 0) {
            if (auto* c = field(k)) {
                c->format = gSettings().gAmtFormat;
                c->align = 1;
            }
            if (auto* c = ctl("Label", k)) c->align = 1;
            if (auto* c = ctl("LabelSum", k)) c->align = 1;
        }
    }
    if (auto* line = design->control("linTotal")) line->visible = false;
    if (auto* c = design->control("lblReportName")) c->caption = reportName;
    if (auto* c = design->control("lblHeading")) c->caption = heading;
    design->caption = reportName.isEmpty() ? heading : reportName;

    // The rows, numbers of the formatted columns as numbers so that the format applies.
    auto cols = std::make_shared<db::RowColumns>();
    cols->names << "SortNo" << "ValueType";
    for (int k = 1; k <= kMaxFields; ++k) cols->names << "Field" + QString::number(k);
    RowSet data;
    data.rows.reserve(rows.detail.size());
    for (int i = 0; i < rows.detail.size(); ++i) {
        DataRow r;
        r.row.columns = cols;
        r.row.values << i + 1 << (rows.total[i] ? "TOTAL" : "DetailRows");
        for (int k = 1; k <= kMaxFields; ++k) {
            const QString t = rows.detail[i].value(k - 1);
            const auto* f = k <= designCols ? field(k) : nullptr;
            if (f && !f->format.isEmpty() && xlsx::isPlainNumber(t.trimmed())) r.row.values << t.trimmed().toDouble();
            else r.row.values << t;
        }
        data.rows.push_back(std::move(r));
    }
    return std::make_unique<ReportDocument>(std::move(*design), std::move(data));
}

ReportWindow* PrintGridViaDataReport(const GridSource& grid, const QString& reportName, const QString& heading)
{
    QString error;
    auto doc = prepareGridReport(grid, reportName, heading, &error);
    if (!doc) {
        ui::msgBox(error, ui::Ok, ui::Icon::Critical);
        return nullptr;
    }
    const QString name = doc->design().name;
    auto* w = new ReportWindow(std::move(doc));
    registerReportWindow(name, w);
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}

} // namespace printing::report
