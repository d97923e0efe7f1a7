#include "printing/GridText.h"

#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Prompt.h"
#include "printing/Cp1252.h"
#include "printing/EscP.h"
#include "printing/RawPrinter.h"

namespace mdlReports {

namespace {

struct TextColumn {
    int col, width, align;
};

QList<TextColumn> textColumns(const printing::GridSource& grid)
{
    QList<TextColumn> out;
    for (int c = 0; c < grid.cols(); ++c) {
        const double w = grid.colWidth(c);
        if (w == 0) continue;
        const QVariant data = grid.colData(c);
        bool ok = false;
        const int chars = data.isValid() ? data.toString().trimmed().toInt(&ok) : 0;
        const int width = ok && chars > 0 ? chars : int(w) / 100;
        const int a = grid.colAlignment(c);
        const int align = (a >= 0 && a <= 2) ? PadLeft : (a >= 3 && a <= 5) ? PadCentre : PadRight;
        out << TextColumn{c, width, align};
    }
    return out;
}

QByteArray textLine(const printing::GridSource& grid, const QList<TextColumn>& cols, int row)
{
    QByteArray line;
    for (const TextColumn& tc : cols)
        line += PadText(printing::cp1252::encode(grid.text(row, tc.col)), tc.width, tc.align);
    return line;
}

const QByteArray kCrLf("\r\n");

QByteArray job(const QByteArray& pageText)
{
    return QByteArray(1, char(18)) + ApplyPrinterFont(pageText, 1, 8, QStringLiteral("BIG")) + ' ';
}

} // namespace

QList<QByteArray> GridTextJobs(const printing::GridSource& grid, const QString& heading,
                               int linesPerPage, int feedLines, const QList<int>& pages)
{
    QList<QByteArray> jobs;
    if (linesPerPage < 1) return jobs;
    const QList<TextColumn> cols = textColumns(grid);
    const int r = qMax(0, grid.rows() - 1);
    const QByteArray h = textLine(grid, cols, 0);
    const int w = int(h.size());
    const QByteArray rule(w, '-');

    const QByteArray name = printing::cp1252::encode(gLogin().gCompanyName);
    const int l = int(name.size());
    QByteArray company;
    if (w < 2 * l)
        company = ApplyPrinterStyle(name.left(w / 2), 1);
    else
        company = QByteArray(Numbers::CInt((w - 2 * l) / 2.0), ' ') + ApplyPrinterStyle(name, 1);
    company = ApplyPrinterStyle(company, 4);
    const QByteArray headingBytes = printing::cp1252::encode(heading);
    const QByteArray headingLine = heading.trimmed().isEmpty()
        ? headingBytes
        : ApplyPrinterStyle(PadText(headingBytes, w, PadCentre), 4);
    const QByteArray head = company + kCrLf + headingLine + kCrLf + kCrLf + h + kCrLf + rule + kCrLf;
    const QByteArray feed = LineFeeds(feedLines);

    const bool paged = linesPerPage < r;
    const int n = paged ? (r + linesPerPage - 1) / linesPerPage : 1;
    QList<int> wanted = pages;
    if (wanted.isEmpty())
        for (int b = 1; b <= n; ++b) wanted << b;
    for (int b : wanted) {
        if (b < 1 || b > n) continue;
        QByteArray text = head;
        const int first = paged ? linesPerPage * (b - 1) + 1 : 1;
        const int last = paged ? qMin(r, linesPerPage * b) : r;
        for (int row = first; row <= last; ++row) text += textLine(grid, cols, row) + kCrLf;
        if (paged) {
            const QByteArray footer = "Page No: " + QByteArray::number(b) + " of " + QByteArray::number(n);
            text += rule + kCrLf + PadText(footer, w, PadRight);
        }
        jobs << job(text + feed);
    }
    return jobs;
}

bool PrintGridAsText(const printing::GridSource& grid, const QString& heading, int linesPerPage,
                     int feedLines, const QList<int>& pages, const QString& printerName)
{
    if (linesPerPage < 1) {
        ui::warn(QStringLiteral("Lines Per Page must be 1 or more."));
        return false;
    }
    const QList<QByteArray> jobs = GridTextJobs(grid, heading, linesPerPage, feedLines, pages);
    if (jobs.isEmpty()) {
        ui::msgBox(QStringLiteral("Selected page range invalid, please try again."), ui::Ok,
                   ui::Icon::None, QStringLiteral("Selected Pages"));
        return false;
    }
    for (const QByteArray& j : jobs)
        if (!mdlSalesPrint::PrintRawText(j, printerName)) return false;
    return true;
}

} // namespace mdlReports
