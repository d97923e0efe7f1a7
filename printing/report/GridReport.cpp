#include "printing/report/GridReport.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Prompt.h"
#include "core/ui/XlsxWriter.h"
#include "printing/report/ReportFormat.h"
#include "printing/report/ReportLayout.h"
#include "printing/report/ReportSetup.h"
#include "printing/report/ReportWindow.h"

#include <QFontMetricsF>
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
    // A statement whose heading row is blank and that sets its captions in a
    // row of its own prints that row as the captions.
    const int captions = grid.rows() > 0 ? captionRow(grid) : 0;
    QString continued;
    for (int r = 0; r < grid.rows(); ++r) {
        if (r >= grid.fixedRows() && grid.rowData(r).toInt() == kTitleRowData) continued = continuedText(grid, r);
        QStringList t;
        for (int c = 0; c < grid.cols() && t.size() < kMaxFields; ++c)
            if (grid.colWidth(c) >= 1) t << printedText(grid, r, c);
        const bool total = grid.rowData(r).toInt() == kTotalRow;
        if (r == captions && !total) {
            out.caption = t;
            continue;
        }
        if (r == 0 && captions > 0) continue;
        // A rule row (rules and blanks only) rules off the rows above it.
        bool rule = false, other = false;
        for (const QString& cell : t) {
            if (cell.trimmed().isEmpty()) continue;
            (isRuleText(cell) ? rule : other) = true;
        }
        if (rule && (!other || isRuleText(t.first()))) continue;
        out.detail << t;
        out.total << total;
        out.continued << continued;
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

namespace {
// Column widths: in proportion to the grid's, and never narrower than the
// widest figure (or word) a column prints. Texts give up width first (they
// wrap at blanks); when the figures alone are wider than the paper, the type
// of the columns shrinks.
// Returns the factor the type was shrunk by (1: none). No column is placed
// past the paper: below a readable factor the caller takes the landscape
// design, and there the type shrinks as far as the columns need.
double sizeColumns(ReportDesign& design, const GridPrintRows& rows, const RowSet& data, bool wide, int designCols)
{
    auto ctl = [&](const QString& prefix, int k) { return design.control(prefix + QString::number(k)); };
    const int n = qMin(designCols, rows.visibleColumns);
    if (n <= 0) return 1;
    const double page = wide ? 15810 : 11535, gap = 100, pad = 40;
    const QList<int> shares = gridColumnShares(rows.widths);
    const double span = wide ? 16000 : 10000;
    QList<double> need, want;
    QList<bool> texts;
    for (int k = 1; k <= n; ++k) {
        ReportControl* f = ctl("txtField", k);
        ReportControl* l = ctl("Label", k);
        const QFont plain = f ? f->font() : QFont();
        QFont bold = plain;
        bold.setBold(true);
        const QFontMetricsF fm(plain), fb(bold);
        double hard = 0, widest = 0;
        bool text = false;
        auto take = [&](const QString& t, const QFontMetricsF& m, bool caption) {
            // A rule is drawn to its cell's width and sizes no column.
            if (t.isEmpty() || isRuleText(t)) return;
            const bool figure = !caption && isFigureText(t);
            if (figure) {
                hard = qMax(hard, m.horizontalAdvance(t));
                return;
            }
            if (!caption) text = true;
            widest = qMax(widest, m.horizontalAdvance(t));
            for (const QString& word : t.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                hard = qMax(hard, m.horizontalAdvance(word));
        };
        if (l) take(l->caption, QFontMetricsF(l->font()), true);
        for (size_t i = 0; i < data.rows.size(); ++i) {
            const QVariant v = data.rows[i].value("Field" + QString::number(k));
            take(formatValue(v, f ? f->format : QString()), rows.total.value(int(i)) ? fb : fm, false);
        }
        const double base = span * shares.value(k - 1) / 100;
        need << hard + pad;
        want << qMax(base, qMin(widest + pad, qMax(base, 4320.0)));
        want.last() = qMax(want.last(), need.last());
        texts << text;
    }
    const double gaps = gap * (n - 1);
    double total = gaps;
    for (double w : want) total += w;
    if (total > page) {
        // Texts give up the width above their longest word, in proportion.
        double give = 0, over = total - page;
        for (int k = 0; k < n; ++k) give += want[k] - need[k];
        const double part = give > 0 ? qMin(1.0, over / give) : 0;
        total = gaps;
        for (int k = 0; k < n; ++k) {
            want[k] -= (want[k] - need[k]) * part;
            total += want[k];
        }
    }
    double factor = 1;
    if (total > page) factor = (page - gaps) / (total - gaps);
    double x = 0;
    for (int k = 1; k <= n; ++k) {
        const double w = want[k - 1] * factor;
        for (const char* p : {"Label", "txtField", "LabelSum"})
            if (auto* c = ctl(p, k)) {
                c->rect.moveLeft(x);
                c->rect.setWidth(w);
                if (factor < 1) c->fontSize *= factor;
            }
        if (auto* c = ctl("Label", k)) c->canGrow = true;
        if (auto* c = ctl("txtField", k)) c->canGrow = texts[k - 1];
        x += w + gap;
    }
    return factor;
}

} // namespace

namespace {
// Statements one below the other: each becomes a group of the rows from its
// title on, whose continued header names it at the top of every later page
// it goes on to.
void groupByStatement(ReportDesign& design, RowSet& data, const QStringList& continued)
{
    int detail = -1;
    for (int i = 0; i < design.sections.size(); ++i)
        if (design.sections[i].kind == SectionKind::Detail) detail = i;
    if (detail < 0) return;
    ReportSection& lines = design.sections[detail];
    lines.level = 1;
    ReportSection head;
    head.name = QStringLiteral("StatementHeader");
    head.kind = SectionKind::GroupHeader;
    head.height = 1;   // prints nothing; the statement's title is its first row
    ReportSection goesOn;
    goesOn.name = QStringLiteral("StatementContinued");
    goesOn.kind = SectionKind::ContinuedHeader;
    goesOn.height = lines.height;
    ReportControl name;
    name.name = QStringLiteral("txtContinued");
    name.kind = ControlKind::Text;
    name.field = QStringLiteral("Continued");
    name.rect = QRectF(0, 0, design.width, lines.height);
    name.bold = true;
    if (const ReportControl* first = design.control(QStringLiteral("txtField1"))) {
        name.fontName = first->fontName;
        name.fontSize = first->fontSize;
    }
    goesOn.controls << name;
    design.sections.insert(detail, goesOn);
    design.sections.insert(detail, head);

    auto cols = std::make_shared<db::RowColumns>();
    cols->names << QStringLiteral("Continued");
    RowSet groups;
    for (size_t i = 0; i < data.rows.size(); ++i) {
        const QString text = continued.value(int(i));
        if (groups.rows.empty() || (i > 0 && text != continued.value(int(i) - 1))) {
            DataRow g;
            g.row.columns = cols;
            g.row.values << text;
            g.children.emplace_back();
            groups.rows.push_back(std::move(g));
        }
        groups.rows.back().children.front().rows.push_back(std::move(data.rows[i]));
    }
    data.rows = std::move(groups.rows);
}

// Type shrunk below this on the portrait design: the landscape one is taken.
constexpr double kPortraitShrink = 0.8;

std::unique_ptr<ReportDocument> buildGridReport(const GridPrintRows& rows, bool wide, const QString& reportName,
                                                const QString& heading, QString* error, double* factor)
{
    auto design = loadDesign(wide ? "rptHorizontalprint" : "rptVerticalprint", error);
    if (!design) return nullptr;
    runLoadHandler(*design);
    const int designCols = wide ? 19 : 10;
    auto ctl = [&](const QString& prefix, int k) { return design->control(prefix + QString::number(k)); };
    auto field = [&](int k) { return ctl("txtField", k); };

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
    if (auto* c = design->control("lblHeading")) {
        // A caption with a long name keeps its period: its type shrinks to
        // the line, and below 7 points it goes on to a second line.
        c->caption = heading;
        while (c->fontSize > 7 && QFontMetricsF(c->font()).horizontalAdvance(heading) > c->rect.width())
            c->fontSize -= 0.5;
        if (QFontMetricsF(c->font()).horizontalAdvance(heading) > c->rect.width()) c->canGrow = true;
    }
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
    *factor = sizeColumns(*design, rows, data, wide, designCols);
    if (std::any_of(rows.continued.begin(), rows.continued.end(), [](const QString& t) { return !t.isEmpty(); }))
        groupByStatement(*design, data, rows.continued);
    return std::make_unique<ReportDocument>(std::move(*design), std::move(data));
}
} // namespace

std::unique_ptr<ReportDocument> prepareGridReport(const GridSource& grid, const QString& reportName,
                                                  const QString& heading, QString* error)
{
    const GridPrintRows rows = gridPrintRows(grid);
    double factor = 1;
    auto doc = buildGridReport(rows, rows.visibleColumns > 10, reportName, heading, error, &factor);
    // Columns too wide for a portrait sheet at a readable size go across a landscape one.
    if (doc && rows.visibleColumns <= 10 && factor < kPortraitShrink)
        doc = buildGridReport(rows, true, reportName, heading, error, &factor);
    return doc;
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
