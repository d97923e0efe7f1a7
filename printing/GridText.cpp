#include "printing/GridText.h"

#include "core/Dates.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/ui/Prompt.h"
#include "printing/Cp1252.h"
#include "printing/EscP.h"
#include "printing/RawPrinter.h"

namespace mdlReports {

namespace {

const QByteArray kCrLf("\r\n");

struct TextColumn {
    int col, width, align;
    int sep;   // blanks kept from the column before (left: put in front)
};

// Texts widen their column up to this many characters; longer ones wrap.
constexpr int kTextLimit = 40;
// A line fits 8 inches: 120 characters at 15 a inch, 160 condensed.
constexpr int kLineChars = 120, kCondensedChars = 160;

bool isFigure(const QString& t)
{
    QString s = t.trimmed();
    s.remove(u',');
    bool ok = false;
    s.toDouble(&ok);
    return ok || Dates::isDate(t.trimmed());
}

// The columns of the text pages: the width the grid gives them (characters
// from the filling window, or twips / 100), widened so that every figure
// prints whole with a blank before it, and texts up to kTextLimit; when the
// line is wider than the paper, texts give up width first.
QList<TextColumn> textColumns(const printing::GridSource& grid)
{
    QList<TextColumn> out;
    QList<int> minimum;
    for (int c = 0; c < grid.cols(); ++c) {
        const double w = grid.colWidth(c);
        if (w == 0) continue;
        const QVariant data = grid.colData(c);
        bool ok = false;
        const int chars = data.isValid() ? data.toString().trimmed().toInt(&ok) : 0;
        int width = ok && chars > 0 ? chars : int(w) / 100;
        const int a = grid.colAlignment(c);
        const int align = (a >= 0 && a <= 2) ? PadLeft : (a >= 3 && a <= 5) ? PadCentre : PadRight;
        const int sep = out.isEmpty() ? (align == PadCentre ? 1 : 0) : (align == PadCentre ? 2 : 1);
        int figure = 0, text = 0;
        for (int r = 0; r < grid.rows(); ++r) {
            const QString t = printing::printedText(grid, r, c).trimmed();
            if (t.isEmpty()) continue;
            const int n = int(printing::cp1252::encode(t).size());
            if (r > 0 && isFigure(t)) figure = qMax(figure, n);
            else text = qMax(text, n);
        }
        // A figure keeps its blank from the column before it.
        const int hard = figure > 0 ? figure + sep : 0;
        width = qMax(width, hard);
        if (text + sep > width) width = qMax(width, qMin(text + sep, qMax(width, kTextLimit)));
        minimum << qMax(hard, qMin(width, 10 + sep));
        out << TextColumn{c, width, align, sep};
    }
    // Wider than 120 characters the page goes condensed (160 to 8 inches);
    // wider than that, texts give up width first.
    int total = 0;
    for (const TextColumn& t : out) total += t.width;
    if (total > kCondensedChars) {
        int give = 0;
        for (int i = 0; i < out.size(); ++i) give += out[i].width - minimum[i];
        const int take = qMin(give, total - kCondensedChars);
        int left = take;
        for (int i = 0; i < out.size() && left > 0; ++i) {
            const int room = out[i].width - minimum[i];
            const int cut = qMin(left, give > 0 ? (room * take + give - 1) / give : 0);
            out[i].width -= cut;
            left -= cut;
        }
    }
    return out;
}

// A cell's lines in its column: a figure whole on one line, a text broken at
// blanks onto as many lines as it needs (a word longer than the column
// breaks at its edge), so that a name prints whole.
QList<QByteArray> cellLines(const QByteArray& text, const TextColumn& tc, bool figure)
{
    const int room = qMax(1, tc.width - tc.sep);
    QList<QByteArray> pieces;
    if (figure || text.size() <= room) {
        pieces << text;
    } else {
        QByteArray rest = text;
        while (!rest.isEmpty()) {
            if (rest.size() <= room) {
                pieces << rest;
                break;
            }
            qsizetype cut = rest.lastIndexOf(' ', room);
            if (cut <= 0) cut = room;
            pieces << rest.left(cut).trimmed();
            rest = rest.mid(cut).trimmed();
        }
    }
    QList<QByteArray> out;
    for (QByteArray t : pieces) {
        if (tc.sep > 0 && tc.align == PadLeft) t = ' ' + t;
        // A figure wider than its column (it never is) still prints whole.
        out << (t.size() > tc.width ? t : PadText(t, tc.width, tc.align));
    }
    return out;
}

// A grid row as printed lines.
QList<QByteArray> textLines(const printing::GridSource& grid, const QList<TextColumn>& cols, int row)
{
    QList<QList<QByteArray>> cells;
    int height = 1;
    for (const TextColumn& tc : cols) {
        const QString t = printing::printedText(grid, row, tc.col).trimmed();
        cells << cellLines(printing::cp1252::encode(t), tc, row > 0 && isFigure(t));
        height = qMax(height, int(cells.last().size()));
    }
    QList<QByteArray> lines;
    for (int k = 0; k < height; ++k) {
        QByteArray line;
        for (int i = 0; i < cols.size(); ++i)
            line += k < cells[i].size() ? cells[i][k] : QByteArray(cols[i].width, ' ');
        lines << line;
    }
    return lines;
}

QByteArray job(const QByteArray& pageText, bool condensed)
{
    // Wider than 8 inches at 15 a inch: condensed (20 a inch).
    if (condensed)
        return QByteArray(1, char(18)) + QByteArray("\x1bx\x00\x1bx\x00\x1bM\x0f", 9) + pageText
            + QByteArray("\x12\x1bM", 3) + ' ';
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
    const QList<QByteArray> headLines = textLines(grid, cols, 0);
    int w = 0;
    for (const TextColumn& tc : cols) w += tc.width;
    const QByteArray h = headLines.join(kCrLf);
    const QByteArray rule(w, '-');

    const QByteArray name = printing::cp1252::encode(gLogin().gCompanyName);
    const int l = int(name.size());
    // The company's name is never cut: double width where it fits, else in
    // the line's own width.
    QByteArray company;
    if (w >= 2 * l)
        company = QByteArray(Numbers::CInt((w - 2 * l) / 2.0), ' ') + ApplyPrinterStyle(name, 1);
    else if (w >= l)
        company = QByteArray(Numbers::CInt((w - l) / 2.0), ' ') + name;
    else
        company = name;
    company = ApplyPrinterStyle(company, 4);
    const QByteArray headingBytes = printing::cp1252::encode(heading);
    // A heading longer than the line prints whole.
    const QByteArray headingLine = heading.trimmed().isEmpty() ? headingBytes
        : headingBytes.size() > w                              ? ApplyPrinterStyle(headingBytes, 4)
                                                               : ApplyPrinterStyle(PadText(headingBytes, w, PadCentre), 4);
    const QByteArray head = company + kCrLf + headingLine + kCrLf + kCrLf + h + kCrLf + rule + kCrLf;
    const QByteArray feed = LineFeeds(feedLines);

    // Pages of whole rows, at most linesPerPage printed lines each (a row
    // taller than a page has a page of its own).
    QList<QPair<int, int>> spans;
    {
        int first = 1, used = 0;
        for (int row = 1; row <= r; ++row) {
            const int n = int(textLines(grid, cols, row).size());
            if (used > 0 && used + n > linesPerPage) {
                spans << qMakePair(first, row - 1);
                first = row;
                used = 0;
            }
            used += n;
        }
        spans << qMakePair(first, r);
    }
    const bool paged = spans.size() > 1;
    const int n = int(spans.size());
    QList<int> wanted = pages;
    if (wanted.isEmpty())
        for (int b = 1; b <= n; ++b) wanted << b;
    for (int b : wanted) {
        if (b < 1 || b > n) continue;
        QByteArray text = head;
        for (int row = spans[b - 1].first; row <= spans[b - 1].second; ++row)
            for (const QByteArray& line : textLines(grid, cols, row)) text += line + kCrLf;
        if (paged) {
            const QByteArray footer = "Page No: " + QByteArray::number(b) + " of " + QByteArray::number(n);
            text += rule + kCrLf + PadText(footer, w, PadRight);
        }
        jobs << job(text + feed, w > kLineChars);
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
