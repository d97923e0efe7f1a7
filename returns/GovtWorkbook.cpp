/*
 * Exports sections of rows to a workbook, one sheet for each section that has rows, with a
 * caption, totals and headings above the data. ExportToGovtTemplate() builds the whole workbook in
 * a temporary file beside the target and puts it in place only after it has closed without error,
 * so a failed build leaves an earlier export untouched. ExportToSheets() fills one sheet, adding
 * up its totals in whole paise before it writes the cells. The outcome travels back in
 * ExportResult, where written is set only at the very end.
 */
#include "returns/GovtWorkbook.h"

#include "core/AppPaths.h"
#include "core/ui/Prompt.h"
#include "core/ui/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QUuid>
#include <algorithm>
#include <memory>
#include <vector>

namespace returns {

namespace {

xlsx::Format bold()
{
    xlsx::Format f;
    f.bold = true;
    return f;
}

xlsx::Format numberFormat(CellKind kind)
{
    xlsx::Format f;
    f.numFormat = kind == CellKind::Integer ? QStringLiteral("0") : QStringLiteral("0.00");
    return f;
}

void writeCell(xlsx::Writer& book, int row, int col, const SectionRows& rows, int r, int c, CellKind kind)
{
    // Amounts held in paise are written in rupees: 12345 becomes 123.45. In a text column the
    // cell's text is used instead.
    if (rows.isPaise(r, c) && kind != CellKind::Text) {
        book.writeNumber(row, col, double(rows.paise(r, c)) / 100.0, numberFormat(kind));
        return;
    }
    const QString t = rows.text(r, c).trimmed();
    if (t.isEmpty()) return;
    // Text columns are never converted, so a number such as "007" keeps its zeros.
    if (kind == CellKind::Text) {
        book.write(row, col, t);
        return;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A text that is no number is kept as text even in a number column, so nothing is lost from
    // the sheet.
    if (ok) book.writeNumber(row, col, v, numberFormat(kind));
    else book.write(row, col, t);
}

// Totals are added as whole paise, which avoids the rounding drift of adding doubles.
qint64 cellPaise(const SectionRows& rows, int r, int c)
{
    return rows.isPaise(r, c) ? rows.paise(r, c) : textPaise(rows.text(r, c));
}

// Row 2 above a column's total: its own caption, else "Total " and the
// heading (a heading that already begins with "Total" as it is).
QString totalCaption(const Column& col)
{
    if (!col.totalCaption.isEmpty()) return col.totalCaption;
    if (col.heading.startsWith(QLatin1String("Total "), Qt::CaseInsensitive)) return col.heading;
    return QStringLiteral("Total ") + col.heading;
}

} // namespace

QString nothingToExportText() { return QStringLiteral("There is nothing to export for this period."); }

// The same prefix and period always give the same file name within the folder.
QString workbookPath(const QString& prefix, const QDate& from, const QDate& to)
{
    const QString name = QStringLiteral("%1_%2_%3.xlsx").arg(prefix, from.toString("yyyyMMdd"), to.toString("yyyyMMdd"));
    return QDir(AppPaths::subFolder("SQLBK")).filePath(name);
}

// Rows 1 to 4 hold the caption, total captions, totals and headings, so StartRow must be greater
// than 4.
void ExportToSheets(xlsx::Writer& book, const Section& section, int StartRow, const QVector<int>& twips)
{
    if (section.rows.isEmpty()) return;
    const int cols = section.columnCount();
    // Matches the cut-off in the writing loop below: with StartRow 5 and a limit of 100, rows 5 to
    // 99 take 95 entries, and the totals cover just those.
    const int last = std::min<int>(int(section.rows.size()), kRowLimit - StartRow);

    // Totals of the rows written.
    QVector<qint64> sums(cols, 0);
    QVector<QSet<QString>> distinct(cols);
    QSet<QString> documentsSeen;
    const SectionRows& rows = section.rows;
    for (int r = 0; r < last; ++r) {
        // Without a document column every row shares the empty key, so a section with
        // Total::PerDocument columns needs one set.
        const QString doc = section.documentColumn >= 0 ? rows.text(r, section.documentColumn) : QString();
        const bool firstOfDocument = !documentsSeen.contains(doc);
        if (firstOfDocument) documentsSeen.insert(doc);
        for (int c = 0; c < cols; ++c) {
            switch (section.columns.at(c).total) {
            case Total::Count: {
                const QString t = rows.text(r, c);
                if (!t.isEmpty()) distinct[c].insert(t);
                break;
            }
            case Total::Sum: sums[c] += cellPaise(rows, r, c); break;
            case Total::PerDocument:
                // A document's value repeated on three rows, say 500, counts once as 500. Its rows
                // need not be adjacent, since the set remembers each document seen.
                if (firstOfDocument) sums[c] += cellPaise(rows, r, c);
                break;
            case Total::None: break;
            }
        }
    }

    book.write(1, 1, section.caption.isEmpty() ? QStringLiteral("Summary For %1").arg(section.name.toUpper())
                                               : section.caption,
               bold());
    for (int c = 0; c < cols; ++c) {
        const Column& col = section.columns.at(c);
        const int x = c + 1;
        // Sums are in paise even for integer columns, hence the division by 100; a count is
        // written as it is.
        if (col.total != Total::None) {
            book.write(2, x, totalCaption(col), bold());
            if (col.total == Total::Count) book.writeNumber(3, x, double(distinct.at(c).size()), numberFormat(CellKind::Integer));
            else if (col.kind == CellKind::Integer) book.writeNumber(3, x, double(sums.at(c)) / 100.0, numberFormat(CellKind::Integer));
            else book.writeNumber(3, x, double(sums.at(c)) / 100.0, numberFormat(CellKind::Number));
        }
        book.write(4, x, col.heading, bold());
        // A positive width from the caller wins over the column's own; 1500 twips give a width of
        // 10.
        const int w = c < twips.size() && twips.at(c) > 0 ? twips.at(c) : col.twips;
        book.setColumnWidth(x, w / 150.0);
    }

    int r = StartRow;
    for (int j = 0; j < section.rows.size(); ++j, ++r) {
        // The user is told and the sheet ends here; the rows already written stay and the export
        // carries on.
        if (r == kRowLimit) {
            ui::msgBox(QStringLiteral("Maximum row limit exceeded."), ui::Ok, ui::Icon::Critical);
            break;
        }
        for (int c = 0; c < cols; ++c) writeCell(book, r, c + 1, rows, j, c, section.columns.at(c).kind);
    }
}

ExportResult ExportToGovtTemplate(const QVector<Section>& sections, const QString& path,
                                  const QVector<QVector<int>>& twips)
{
    ExportResult result;
    bool any = false;
    for (const Section& s : sections) any = any || !s.rows.isEmpty();
    if (!any) {
        result.error = nothingToExportText();
        return result;
    }
    const QFileInfo target(path);
    if (!QDir().mkpath(target.absolutePath())) {
        result.error = QStringLiteral("The folder %1 cannot be made.").arg(QDir::toNativeSeparators(target.absolutePath()));
        return result;
    }
    // The temporary file lies in the target's folder, so the final rename stays on one volume; the
    // random part keeps two exports from sharing a name.
    const QString temp = target.absoluteDir().filePath(
        QStringLiteral(".%1.%2.tmp").arg(target.completeBaseName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
    {
        xlsx::Writer book(temp);
        for (int i = 0; i < sections.size(); ++i) {
            const Section& s = sections.at(i);
            if (s.rows.isEmpty()) continue;
            book.addSheet(s.name);
            // Read back from the writer, so the result lists the name the sheet really has.
            result.sheets << book.sheetName(book.sheetCount() - 1);
            // twips is indexed by position in sections, empty ones included. A missing entry gives
            // an empty list, and the columns' own widths apply.
            ExportToSheets(book, s, kStartRow, twips.value(i));
        }
        if (!book.close()) {
            QFile::remove(temp);
            result.error = book.errorText();
            if (result.error.isEmpty()) result.error = QStringLiteral("The workbook could not be written.");
            result.sheets.clear();
            return result;
        }
    }
    // QFile::rename() does not overwrite an existing file, so the old one must go first.
    if (QFile::exists(path) && !QFile::remove(path)) {
        QFile::remove(temp);
        result.error = QStringLiteral("%1 cannot be replaced: it may be open in another program.")
                           .arg(QDir::toNativeSeparators(path));
        result.sheets.clear();
        return result;
    }
    QFile written(temp);
    if (!written.rename(path)) {
        result.error = QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), written.errorString());
        QFile::remove(temp);
        result.sheets.clear();
        return result;
    }
    result.written = true;
    return result;
}

} // namespace returns
