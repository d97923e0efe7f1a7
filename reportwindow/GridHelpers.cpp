/*
 * Finishes grids that a report has filled (rules, totals, shading, sorting, widths) and can fill
 * one straight from a query. The steps pass information through the grid itself: SumupCols marks
 * its total row with row data 100, which MangeColumnWidth looks for, and a row height of 0 means
 * hidden until RemoveHiddenRows deletes the row. FillExcelReport checks the SQL with
 * isReadOnlyQuery, reads the rows, writes the grid and then applies the widths kept by
 * MemGridListColPos. Saving, loading and ResetControlLayout must build the same widthsKey, or
 * remembered widths are not found.
 */
#include "reportwindow/GridHelpers.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/mdlMain.h"
#include "core/ui/Prompt.h"
#include "core/ui/Registry.h"

#include <QRegularExpression>
#include <algorithm>

namespace reportwindow {

namespace {

// Empty items are dropped, so "1,,5" gives 1 and 5.
QList<int> columnList(const QString& strCols)
{
    QList<int> out;
    for (const QString& item : strCols.split(',', Qt::SkipEmptyParts))
        out << int(val(item));
    return out;
}

} // namespace

// Only the first character counts, and an empty text falls back to the underscore.
QString ruleText(const QString& ch) { return QString(81, ch.isEmpty() ? QChar('_') : ch.at(0)); }

void DrawLineOnGrid(ReportGrid& grid, int rowToLine, int startCol, QString lineChar)
{
    if (lineChar.isEmpty()) lineChar = "_";
    for (int c = startCol; c < grid.cols(); ++c) grid.setText(rowToLine, c, ruleText(lineChar));
}

void FillStyletoFlexGrid(ReportGrid& grid)
{
    const QColor shade(238, 237, 217);
    for (int r = 2; r < grid.rows(); r += 2)
        for (int c = 0; c < grid.cols(); ++c)
            if (grid.colWidth(c) > 50) grid.setBack(r, c, shade);
}

void SumupCols(ReportGrid& grid, int startRow, const QList<int>& cols)
{
    // The index of this new row also ends the summing loop below, so neither the rule nor the
    // total row is added into the sum.
    const int rule = grid.addRow();
    DrawLineOnGrid(grid, rule, 0);
    const int total = grid.addRow();
    grid.setText(total, 0, "Total:");
    for (int c : cols) {
        double sum = 0;
        for (int r = startRow; r < rule; ++r) {
            const double v = val(grid.text(r, c));
            if (v != 0) grid.setText(r, c, amt(v));
            // The cell is read back after being rewritten, so the total adds the amounts as they
            // are shown.
            sum += val(grid.text(r, c));
        }
        grid.setText(total, c, amt(sum));
        grid.setRowData(total, 100);
    }
    DrawLineOnGrid(grid, grid.addRow(), 0);
    grid.addRow();
}

void SumupColsStr(ReportGrid& grid, int startRow, const QString& strCols)
{
    const int rule = grid.addRow();
    DrawLineOnGrid(grid, rule, 0);
    const int total = grid.addRow();
    grid.setText(total, 0, "Total:");
    if (strCols.trimmed().isEmpty()) return;
    for (int c : columnList(strCols)) {
        // Column 0 holds the "Total:" label, which a sum would overwrite.
        if (c == 0) continue;
        double sum = 0;
        for (int r = startRow; r < rule; ++r) {
            grid.setText(r, c, amt(val(grid.text(r, c))));
            sum += val(grid.text(r, c));
        }
        grid.setText(total, c, amt(sum));
    }
    DrawLineOnGrid(grid, grid.addRow(), 0);
    grid.addRow();
}

void FormatDateinGrid(ReportGrid& grid, int startRow, const QString& strCols)
{
    if (strCols.trimmed().isEmpty()) return;
    for (int c : columnList(strCols))
        for (int r = startRow; r < grid.rows(); ++r) {
            const QString t = grid.text(r, c);
            // Only the part before the first space is read as a date. A cell without a space, or
            // whose first part is no date, keeps its text, so running this again changes nothing.
            const int blankAt = t.indexOf(' ');
            if (blankAt < 0) continue;
            const QDate d = Dates::parse(t.left(blankAt));
            if (d.isValid()) grid.setText(r, c, Dates::format(d, "dd-MMM-yyyy"));
        }
}

void Console(ReportGrid& grid, int startRow, const QString& strCols)
{
    if (strCols.trimmed().isEmpty()) return;
    QString remembered;
    for (int c : columnList(strCols))
        for (int r = startRow; r < grid.rows(); ++r) {
            // Compares with the last value kept, not with the cell above, which may just have been
            // blanked: A, A, A becomes A and two blanks, while A, B, A stays whole.
            if (grid.text(r, c) == remembered) grid.setText(r, c, QString());
            else remembered = grid.text(r, c);
        }
}

void MangeColumnWidth(ReportGrid& grid, bool percentage, const QList<double>& widths)
{
    for (int i = 0; i < widths.size() && i < grid.cols(); ++i) {
        if (widths[i] < 0) continue;
        if (percentage) grid.setColShare(i, widths[i]);
        else grid.setColWidth(i, widths[i]);
    }
    // A total row's "Total:" in a hidden first column stands in the first
    // column shown, so that the row says what it is on the screen and on paper.
    if (grid.cols() < 2 || grid.colWidth(0) != 0) return;
    int shown = 1;
    while (shown < grid.cols() && grid.colWidth(shown) == 0) ++shown;
    // With every column hidden there is nowhere to move the label.
    if (shown >= grid.cols()) return;
    // The label moves only into an empty cell, so a sum already standing in the first shown column
    // is not lost.
    for (int r = 1; r < grid.rows(); ++r)
        if (grid.rowData(r) == 100 && grid.text(r, 0) == QLatin1String("Total:") && grid.text(r, shown).isEmpty()) {
            grid.setText(r, shown, grid.text(r, 0));
            grid.setText(r, 0, QString());
        }
}

void RemoveHiddenRows(ReportGrid& grid)
{
    // Goes from the bottom up because removing a row shifts those below it; going down would skip
    // the row after each one removed. The heading row is not tested.
    for (int r = grid.lastRow(); r >= 1; --r)
        if (grid.rowHeight(r) == 0) grid.removeRow(r);
}

void SortGridByColumn(ReportGrid& grid, int col)
{
    // Row data and height travel with the cells, so a total mark or a hidden row stays with its
    // own line after sorting.
    struct Line { QVector<GridCell> cells; qint32 data; int height; };
    QVector<Line> lines;
    for (int r = 1; r < grid.rows(); ++r) {
        Line l{{}, grid.rowData(r), grid.rowHeight(r)};
        for (int c = 0; c < grid.cols(); ++c) l.cells << grid.cell(r, c);
        lines << l;
    }
    const QRegularExpression number(R"(^\s*-?\d+(\.\d+)?\s*$)");
    // Numbers come first, largest on top, then texts in descending order without regard to case:
    // 5, abc, 12, abd becomes 12, 5, abd, abc. Lines that compare equal keep their order, because
    // the sort is stable.
    std::stable_sort(lines.begin(), lines.end(), [&](const Line& a, const Line& b) {
        const QString x = a.cells.value(col).text, y = b.cells.value(col).text;
        const bool nx = number.match(x).hasMatch(), ny = number.match(y).hasMatch();
        if (nx && ny) return val(x) > val(y);
        if (nx != ny) return nx;   // numbers before texts
        return x.compare(y, Qt::CaseInsensitive) > 0;
    });
    for (int i = 0; i < lines.size(); ++i) {
        const int r = i + 1;
        for (int c = 0; c < grid.cols(); ++c)
            if (GridCell* cell = grid.cellRef(r, c)) *cell = lines[i].cells[c];
        grid.setRowData(r, lines[i].data);
        grid.setRowHeight(r, lines[i].height);
    }
}

bool isReadOnlyQuery(const QString& sql, QString* why)
{
    // Without string literals, quoted names and comments.
    QString s = sql;
    // Literals go first so that their contents cannot trip the tests below: a condition such as
    // Narration = 'Set; paid' holds both a semicolon and a listed word. A doubled quote counts as
    // part of the literal.
    s.remove(QRegularExpression(R"('([^']|'')*')"));
    s.remove(QRegularExpression(R"("[^"]*")"));
    s.remove(QRegularExpression(R"(--[^\n]*)"));
    s.remove(QRegularExpression(R"(/\*.*?\*/)", QRegularExpression::DotMatchesEverythingOption));
    s = s.trimmed();
    while (s.endsWith(';')) s.chop(1);
    const auto fail = [&](const QString& text) { if (why) *why = text; return false; };
    // Closing semicolons were chopped above, so one still present separates statements: "SELECT
    // 1;" passes and "SELECT 1; SELECT 2" does not.
    if (s.contains(';')) return fail("A report runs one SELECT statement only.");
    // Splitting at opening brackets as well as blanks lets a query that begins "(SELECT" pass.
    const QString first = s.section(QRegularExpression(R"([\s(]+)"), 0, 0, QString::SectionSkipEmpty).toUpper();
    if (first != "SELECT" && first != "WITH") return fail("A report runs one SELECT statement only.");
    // Matches whole words only, so OFFSET or a column named LAST_SET passes, but an unquoted
    // column named Set is refused.
    static const QRegularExpression writes(
        R"(\b(INSERT|UPDATE|DELETE|MERGE|DROP|ALTER|CREATE|TRUNCATE|GRANT|REVOKE|ATTACH|DETACH|PRAGMA|VACUUM|COPY|INTO|CALL|EXECUTE|LOCK|SET)\b)",
        QRegularExpression::CaseInsensitiveOption);
    // "SET" and "INTO" have no place in a read-only report query either.
    if (writes.match(s).hasMatch()) return fail("A report runs one SELECT statement only.");
    return true;
}

bool FillExcelReport(ReportState& s, const ReportQuery& query, const QString& reportTitle,
                     const QString& displayType, const QVariant& fromDate, const QVariant& toDate,
                     const QString&, bool blnNohierarchy, const ReportQuery& child, const QString& parentKey,
                     const QString& childKey)
{
    s.displayType = displayType;
    s.showRefresh = false;
    s.showPickers = false;
    const auto pickerDate = [](const QVariant& v) {
        if (!v.isValid() || v.isNull()) return QDate::currentDate();
        if (v.typeId() == QMetaType::QDate) return v.toDate();
        const QDate d = Dates::parse(v.toString());
        return d.isValid() ? d : gLogin().gAppDate;
    };
    s.from = pickerDate(fromDate);
    s.to = pickerDate(toDate);
    try {
        QString why;
        // A refusal is thrown as a DbError, so it is reported by the same handler as a failed
        // query.
        if (!isReadOnlyQuery(query.sql, &why) || (!child.sql.isEmpty() && !isReadOnlyQuery(child.sql, &why)))
            throw db::DbError(why);
        // Both queries are read completely before the grid is touched; that is why a failure
        // leaves the old contents standing.
        const std::vector<db::Row> parents = s.db.rows(query.sql, query.params);
        std::vector<db::Row> children;
        if (!child.sql.isEmpty()) children = s.db.rows(child.sql, child.params);
        QStringList heads;
        QVector<QStringList> lines;
        const auto texts = [](const db::Row& r) {
            QStringList t;
            for (int i = 0; i < r.count(); ++i) t << db::toText(r[i]);
            return t;
        };
        // Headings come from the first row read, so a query without rows gives no headings and the
        // grid falls back to one column.
        if (!parents.empty()) heads = parents.front().columns->names;
        const int parentCols = int(heads.size());
        int childCols = 0;
        if (!child.sql.isEmpty()) {
            if (!children.empty()) {
                heads += children.front().columns->names;
                childCols = int(children.front().columns->names.size());
            }
            const int pk = parents.empty() ? -1 : parents.front().columns->indexOf(parentKey);
            const int ck = children.empty() ? -1 : children.front().columns->indexOf(childKey);
            QMultiHash<QString, int> byKey;
            // QMultiHash returns the values of a key latest first, so inserting backwards gives
            // each parent its children in query order: 2, 1, 0 go in and 0, 1, 2 come out. Keys
            // match without regard to case or outer blanks.
            for (int i = int(children.size()) - 1; i >= 0; --i)
                byKey.insert(db::toText(children[i][ck]).trimmed().toUpper(), i);
            for (const db::Row& p : parents) {
                const QList<int> mine = byKey.values(db::toText(p[pk]).trimmed().toUpper());
                // A parent without children still gets one line, padded with blanks to the full
                // width.
                if (mine.isEmpty()) {
                    QStringList l = texts(p);
                    for (int k = 0; k < childCols; ++k) l << QString();
                    lines << l;
                }
                for (int i : mine) lines << texts(p) + texts(children[i]);
            }
        } else {
            for (const db::Row& p : parents) lines << texts(p);
        }
        ReportGrid& g = s.grid;
        g.setCols(qMax(1, int(heads.size())));
        g.reset(qMax(1, int(lines.size())));
        for (int c = 0; c < heads.size(); ++c) g.setText(0, c, heads[c]);
        for (int r = 0; r < lines.size(); ++r)
            for (int c = 0; c < lines[r].size(); ++c) g.setText(r + 1, c, lines[r][c]);
        // Must come before MemGridListColPos below, or it would wipe out the remembered widths.
        for (int c = 0; c < g.cols(); ++c) g.setColWidth(c, -1);
        Q_UNUSED(parentCols);
        if (!blnNohierarchy) FillStyletoFlexGrid(g);
        s.caption = reportTitle;
        MemGridListColPos(gLogin().gApp, g, s.displayType, false);
        return true;
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Warning);
        return false;
    }
}

QString widthsKey(const QString& app, const QString& formName) { return app + formName + "msgDetails"; }

void MemGridListColPos(const QString& app, ReportGrid& grid, const QString& formName, bool save)
{
    const QString key = widthsKey(app, formName);
    if (save) {
        QString text;
        // Each width is rounded and preceded by a colon: 120, 0 and 300 become ":120:0:300".
        // Splitting that yields an empty first field, which is why loading reads column c from
        // field c + 1.
        for (int c = 0; c < grid.cols(); ++c) text += ":" + QString::number(qint64(std::llround(grid.colWidth(c))));
        mdlMain::SystemSetting(key, true, text);
        return;
    }
    const QString fallback = ui::Registry::get(app, "WindowSettings\\" + formName, "msgDetails", QString());
    const QString text = mdlMain::SystemSetting(key, false, fallback);
    if (text.isEmpty()) return;
    const QStringList fields = text.split(':');
    for (int c = 0; c < grid.cols() && c + 1 < fields.size(); ++c) {
        bool ok = false;
        const double w = fields[c + 1].trimmed().toDouble(&ok);
        // Stops at the first field that is no number; columns already set keep their new widths
        // and the rest stay as they were.
        if (!ok) return;
        if (w > 0) grid.setColWidth(c, w);
    }
}

void ResetControlLayout(const ReportState& s)
{
    if (s.displayType.isEmpty()) return;
    try {
        // Only the stored entry goes; the grid now on screen keeps its widths, and other computers
        // keep theirs.
        s.db.exec("DELETE FROM tblSettings WHERE KeyName = ? AND SystemName = ?",
                  {widthsKey(gLogin().gApp, s.displayType), gLogin().gSystemName});
    } catch (const db::DbError& e) {
        ui::msgBox(e.text(), ui::Ok, ui::Icon::Information);
    }
}

} // namespace reportwindow
