// Drawing the pages of a grid print: page start (title, sub-headings, repeated
// headings, page number), the rows cell by cell, merged cells, text fitting.

#include "printing/GridPrintEngine.h"

#include "core/Dates.h"
#include "printing/GraphicRenderer.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <map>

namespace printing {

namespace {
// Blank space beside a cell's text, in the current units. TruncateAndWrapC takes it off the width
// once, and drawCellText puts it on the side the text is aligned to.
constexpr double kPad = 56.7;
constexpr double kSlotGap = 373;
// In points. It replaces whatever size options.titleFont carries; a scaled print then puts the
// size through CalcFontFactor2.
constexpr double kTitleSize = 14;

bool isNumber(const QString& t)
{
    QString s = t;
    s.remove(u',');
    bool ok = false;
    s.toDouble(&ok);
    return ok;
}

// Turns a grid alignment of 0 to 8 into the bits drawCellText tests: 2 left, 4 centre, 8 right,
// and 32 middle, 64 bottom, with 16 for top. Alignment 4, for instance, gives 36, which is 32 + 4,
// centred both ways. Outside the range the result is 0.
int codeOf(int align)
{
    static const int codes[] = {18, 34, 66, 20, 36, 68, 24, 40, 72};
    return align >= 0 && align <= 8 ? codes[align] : 0;
}

// Merge ids are the group number times 1000 plus the cell's place in its group, counted from 1, so
// 2003 is the third cell of group 2. Id 0 means not merged.
int groupOf(int id) { return id / 1000; }
} // namespace

// ------------------------------------------------------------ alignment

int GridPrintEngine::GetCellAlignment(int row, int col) const
{
    // The 1 is a marker, not an alignment code: it tells printRow and printMergedCols to fall back
    // on the column's or the heading's alignment. A cell alignment of 0 falls back too.
    const int a = m_grid->cellAlignment(row, col);
    return a >= 1 && a <= 8 ? codeOf(a) : 1;
}

// Fills m_colAlign with one code per column. render calls it before the first page, since the
// drawing of body cells indexes m_colAlign without checking its size.
void GridPrintEngine::ReadColAlignments()
{
    const int n = m_grid ? m_grid->cols() : 0;
    m_colAlign.assign(n, 18);
    for (int c = 0; c < n; ++c) {
        const int a = m_grid->colAlignment(c);
        if (a >= 0 && a <= 8) {
            m_colAlign[c] = codeOf(a);
            continue;
        }
        // A column without an alignment of its own goes right (24) as long as each text looked at
        // is empty, a number or a date. The first other text turns it left (18).
        int code = 24;
        const int rows = m_grid->rows();
        for (int r = m_grid->fixedRows(); r < rows; ++r) {
            // Long grids are sampled at both ends. With 1000 rows the loop reads up to row 50,
            // jumps from 51 to 949 and goes on to the end, so a text in the middle does not count.
            if (r > 50 && r < rows - 51) r = rows - 51;
            const QString t = m_grid->text(r, c).trimmed();
            if (!t.isEmpty() && !isNumber(t) && !Dates::isDate(t)) {
                code = 18;
                break;
            }
        }
        m_colAlign[c] = code;
    }
}

// ------------------------------------------------------------ text fitting

bool GridPrintEngine::isFigure(const QString& t)
{
    const QString s = t.trimmed();
    // An empty text is no figure, so it never reaches the shrinking or the "#" marks.
    if (s.isEmpty()) return false;
    return isNumber(s) || Dates::isDate(s);
}

bool GridPrintEngine::isRule(const QString& t)
{
    // At least two characters, all alike, are needed; a single "-" is treated as ordinary text.
    const QString s = t.trimmed();
    return s.size() > 1 && (s[0] == u'_' || s[0] == u'=' || s[0] == u'-') && s.count(s[0]) == s.size();
}

// Fits l.source into the cell and leaves the result in l.text (one line) or l.lines (several),
// never both, with the measured size beside it. A l.pointSize of 0 means the caller's font; any
// other value is the smaller type a figure needs, which drawCellText must use. When l.carried is
// set, l.source is changed as well.
void GridPrintEngine::TruncateAndWrapC(CellLayout& l, const QFont& font) const
{
    l.lines.clear();
    l.text.clear();
    l.textHeight = l.textWidth = 0;
    l.pointSize = 0;
    if (l.source.isEmpty()) return;
    // A carried width stands for the part of a merged cell on earlier sheets: the text is fitted
    // to that width first to find out how much of it was used up there.
    const double cellW = l.carried > 0 ? l.carried : l.width;
    const double availW = cellW - kPad;
    const QPaintDevice* dev = m_device;
    // Twips per device pixel, 2.4 at 600 dpi. Two such pixels, scaled by m_fy, come off the row
    // height below.
    const double pixel = dev ? 1440.0 / dev->logicalDpiY() : 1.0;
    const double availH = l.height - 2 * pixel * m_fy;
    const QString text = l.source.trimmed();
    auto width = [&](const QString& s) { return textWidth(s, font); };
    const bool figure = l.carried <= 0 && isFigure(text);
    // A rule (underscores, equals or minus signs) is cut at the cell's edge.
    const bool rule = isRule(text);
    // Figures and texts that do not wrap show their first line; the wrapping branch works on the
    // whole text.
    const QString first = text.section(u'\r', 0, 0).section(u'\n', 0, 0);

    if (figure) {
        // A figure prints whole: in smaller type when it must, else as "#"s.
        QString t = first;
        if (width(t) > availW) {
            QFont f = font;
            // pointSizeF is -1 for a font set in pixels. The loop's test for size > 0 then skips
            // the shrinking, and a figure that is too wide becomes "#"s.
            const double size = font.pointSizeF();
            bool fitted = false;
            // Quarter-point steps down to half the size: a 10-point figure is tried at 9.75, 9.5
            // and so on to 5, and the first that fits is taken.
            for (double s = size - 0.25; size > 0 && s >= size / 2; s -= 0.25) {
                f.setPointSizeF(s);
                if (textWidth(t, f) <= availW) {
                    l.pointSize = s;
                    fitted = true;
                    break;
                }
            }
            if (!fitted) {
                const double hash = qMax(1.0, width(QStringLiteral("#")));
                // As many marks as fit, but at least one: room for 500 with a mark 110 wide gives
                // "####". A cut-off figure could be read as a different amount.
                t = QString(qMax(1, int(availW / hash)), u'#');
            } else {
                // Returns here because the measuring at the end uses the full-size font, which
                // would misplace the shrunk figure when it is centred or set right.
                l.text = t;
                l.textHeight = textHeight(t, f);
                l.textWidth = textWidth(t, f);
                return;
            }
        }
        l.text = t;
    } else if ((m_grid->wordWrap() || l.carried <= 0) && !l.runsOn && !rule) {
        // Without word wrap in the grid a text still wraps here, unless it is carried over, runs
        // on to the next sheet or is a rule.
        QStringList lines;
        QString line;
        int lastBreak = -1;
        for (const QChar ch : text) {
            if (ch == u' ') {
                // Holds the line's length before the blank, so left(lastBreak) ends with the word.
                // A blank at the start of a line gives no break, as it would leave an empty line
                // behind.
                if (!line.isEmpty()) lastBreak = int(line.size());
                line += ch;
            } else if (ch == u'\r') {
                // A carriage return ends the line even when it is empty, so blank lines in the
                // text are kept. Line feeds are dropped below, which makes a CR LF pair one break.
                lines << line.trimmed();
                line.clear();
                lastBreak = -1;
            } else if (ch == u'\n') {
                continue;
            } else {
                line += ch;
                if (width(line) > availW) {
                    // The line goes back to its last blank and the word begun after it moves down.
                    // That remainder holds no earlier break, hence the reset.
                    if (lastBreak > 0) {
                        lines << line.left(lastBreak).trimmed();
                        line = line.mid(lastBreak).trimmed();
                        lastBreak = -1;
                    }
                    // A word wider than the cell breaks where a capital
                    // starts a part of it ("Flood|Cess|Amt"), else at the
                    // cell's edge.
                    while (line.size() > 1 && width(line) > availW) {
                        // The longest beginning that fits, yet never less than one character, so
                        // that each pass shortens the line and the loop ends even in a cell
                        // narrower than a letter.
                        int n = int(line.size()) - 1;
                        while (n > 1 && width(line.left(n)) > availW) --n;
                        // Searches back from the cut for a capital after a small letter. If 7
                        // characters of "FloodCessAmt" fit, k goes 7, 6, 5 and stops at the "C",
                        // so "Flood" is cut off and "Ces" starts the next line.
                        for (int k = n; k > 1; --k)
                            if (line[k].isUpper() && line[k - 1].isLower()) {
                                n = k;
                                break;
                            }
                        lines << line.left(n);
                        line = line.mid(n);
                    }
                }
            }
        }
        if (!line.trimmed().isEmpty()) lines << line.trimmed();
        const double lineH = textHeight(QStringLiteral("X"), font);
        bool dropped = false;
        while (lines.size() > 1 && lineH * lines.size() > availH) {
            lines.removeLast();
            dropped = true;
        }
        if (dropped) {
            // What does not fit the row ends with a mark.
            QString& last = lines.last();
            while (last.size() > 1 && width(last + u'~') > availW) last.chop(1);
            // The loop above has shortened the line until the mark fits beside it, or one
            // character is left.
            last = last.trimmed() + u'~';
        }
        // A single line goes into l.text, so l.lines is filled only when there are two or more.
        if (lines.size() == 1) l.text = lines.front();
        else if (lines.size() > 1) l.lines = lines;
    } else {
        QString t = first;
        if (width(t) > availW) {
            // Binary search for the longest beginning that fits. left(lo) fits throughout, and mid
            // rounds up so that lo = mid moves on. With 10 characters of which 6 fit, mid is 5, 8,
            // 6, 7 and lo ends at 6.
            int lo = 0, hi = int(t.size());
            while (lo < hi) {
                const int mid = (lo + hi + 1) / 2;
                if (width(t.left(mid)) <= availW) lo = mid;
                else hi = mid - 1;
            }
            t = t.left(lo);
        }
        l.text = t;
    }
    if (l.lines.isEmpty() && !l.text.isEmpty()) {
        l.textHeight = textHeight(l.text, font);
        l.textWidth = width(l.text);
    } else if (!l.lines.isEmpty()) {
        // Lines times the height of an "X", the same step drawCellText uses from line to line, so
        // that middle and bottom alignment come out right.
        l.textHeight = textHeight(QStringLiteral("X"), font) * l.lines.size();
        for (const QString& s : l.lines) l.textWidth = qMax(l.textWidth, width(s));
    }
    // Leaves in l.source what the carried width did not take, for a second call by printRow with
    // the width of this sheet.
    if (l.carried > 0) {
        if (l.lines.isEmpty()) {
            l.source = text.mid(l.text.size()).trimmed();
        } else {
            const QString last = l.lines.last().trimmed();
            const int at = int(text.indexOf(last));
            // Wrapped lines are trimmed, so their lengths do not add up to a place in the text;
            // the last line is looked up instead and the rest begins after it.
            l.source = text.endsWith(last) || at < 0 ? QString() : text.mid(at + last.size()).trimmed();
        }
    }
}

// ------------------------------------------------------------ drawing

class GridPageDrawer {
public:
    // Draws one page: render makes a new drawer for each and calls beginPage, startPage, then
    // body_ or nUpPage, in that order, as each relies on what the one before has set. It holds
    // references, so engine and painter must outlive it, and it dereferences the grid, which
    // render has checked.
    GridPageDrawer(GridPrintEngine& e, QPainter& p) : e(e), g(*e.m_grid), o(e.options), p(p) {}

    void beginPage()
    {
        // Positions stay in the current units; they become device pixels
        // here, once, so that fonts keep their own sizes whatever the scale.
        p.resetTransform();
        // Device pixels per current unit. At 600 dpi a twip is 600 / 1440 = 0.417 pixel; with m_fx
        // at 2 a unit is half of that, 0.208.
        sx = p.device()->logicalDpiX() / 1440.0 / e.m_fx;
        sy = p.device()->logicalDpiY() / 1440.0 / e.m_fy;
        // No row has been drawn on this page yet, so box has no line above to restore.
        prevLine = QColor();
        leftPos = (e.m_left - e.m_printerLeft) * e.m_fx;
        topPos = (e.m_top - e.m_geo.marginTop) * e.m_fy;
        printW = e.m_geo.printableWidth * e.m_fx;
        printH = e.m_geo.printableHeight * e.m_fy;
        // The right margin as a position on the page; space, below, is the width between the two
        // margins.
        rightEdge = printW - (e.m_right - e.m_geo.marginRight) * e.m_fx;
        space = printW - leftPos - (e.m_right - e.m_geo.marginRight) * e.m_fx;
        body = g.font();
        if (e.scaled() && e.m_bodyFontSize > 0) body.setPointSizeF(e.m_bodyFontSize);
        // The grid font's own styles are dropped, so that bold comes from row 0 in printRow or
        // from cellFont.
        body.setBold(false);
        body.setItalic(false);
        body.setUnderline(false);
    }

    // A text line with its top left corner at (x, y) in the current units, at
    // the font's own size whatever the scale.
    void text(double x, double y, const QString& s, const QFont& f, const QColor& colour = Qt::black)
    {
        if (p.font() != f) p.setFont(f);
        // Not the cosmetic line pen: an underline takes the text pen with the
        // font's own thickness, and a cosmetic pen keeps that thickness in
        // device pixels of the printer wherever the page is drawn smaller
        // (the preview), so that the underline covers the whole text.
        const QPen pen(colour);
        if (p.pen() != pen) p.setPen(pen);
        // drawText takes the baseline, not the top. The ascent is already in device pixels, so it
        // is added after the scaling.
        p.drawText(QPointF(x * sx, y * sy + ascent(f)), s);
    }

    void startPage(int n, int total)
    {
        // Pages run across the sheets first, then down. With 3 sheets across, page 5 gives j = 7 /
        // 3 = 2 and s = 5 % 3 = 2; page 6 leaves no remainder and takes section 3 of the same row.
        const int sw = qMax(1, e.sheetsWide());
        const int j = sw == 1 ? n : (n + sw - 1) / sw;
        const int s = sw == 1 ? 1 : (n % sw == 0 ? sw : n % sw);
        pageRow = j;
        section = s;
        // Title.
        QString title = o.reportTitle;
        bool titled = false;
        int half = 0;   // 1 first half, 2 second half
        switch (o.titleOption) {
        case TitleFirstPageOnly: titled = n == 1; break;
        case TitleOnAllPages: titled = true; break;
        case TitleFirstRowOnly:
        case TitleOnceEachRow: {
            // Both options share the choice of sheet below; this one also stops after the first
            // row of sheets.
            if (o.titleOption == TitleFirstRowOnly && j > 1) break;
            // One title for a whole row of sheets: on the first, the last or the middle one. An
            // even number has no middle sheet, so of 4 sheets the second gets the first half and
            // the third the other half.
            if (o.titleJustify == JustifyLeft) titled = s == 1;
            else if (o.titleJustify == JustifyRight) titled = s == sw;
            else if (sw % 2 == 1) titled = s == sw / 2 + 1;
            else if (s == sw / 2) { titled = true; half = 1; }
            else if (s == sw / 2 + 1) { titled = true; half = 2; }
            break;
        }
        default: break;
        }
        double y = topPos;
        if (titled) {
            QFont tf = o.titleFont;
            tf.setPointSizeF(kTitleSize);
            if (e.scaled()) tf.setPointSizeF(e.CalcFontFactor2(printW, printH, tf));
            const int cut = int(title.size()) / 2;
            double x = leftPos;
            if (half == 1) {
                title = title.left(cut);
                // The first half ends two letters short of the right margin and the second starts
                // at the left margin of the next sheet, so that the title reads on when the sheets
                // lie side by side.
                x = rightEdge - e.textWidth(title + QStringLiteral("XX"), tf);
            } else if (half == 2) {
                title = title.mid(cut);
            } else {
                const double tw = e.textWidth(title, tf);
                x = space > tw ? (space - tw) / 2 : leftPos;
            }
            if (!title.isEmpty()) {
                if (half != 0) {
                    text(x, y, title, tf);
                    y += e.textHeight(title, tf);
                } else {
                    // A title wider than the page goes on to more lines.
                    for (const QString& t : e.wrapHeading(title, tf, space)) {
                        const double tw = e.textWidth(t, tf);
                        text(space > tw ? (space - tw) / 2 : leftPos, y, t, tf);
                        y += e.textHeight(t, tf);
                    }
                }
            }
            // Sub-headings belong to the title: a page without a title has none.
            QFont sf = o.subHeadFont;
            if (e.scaled()) sf.setPointSizeF(e.CalcFontFactor2(printW, printH, sf));
            for (const QString& line : o.subHeadings.split(u'\r')) {
                // A long party name never pushes the period off the paper:
                // the line breaks at a blank.
                for (const QString& l : e.wrapHeading(QString(line).remove(u'\n'), sf, space)) {
                    const double lw = e.textWidth(l, sf);
                    const double lx = space > lw ? (space - lw) / 2 : leftPos;
                    if (!l.isEmpty()) text(lx, y, l, sf);
                    // A blank line is not drawn but still takes its height.
                    y += e.textHeight(QStringLiteral("X"), sf);
                }
            }
        }
        // The body starts where the engine's layout put it, not where the title ended. m_firstTop
        // and m_laterTop must therefore leave room for the title, the sub-headings and the
        // headings drawn above bodyTop. The cast drops the fraction.
        bodyTop = double(qint64(topPos + (j == 1 ? e.m_firstTop : e.m_laterTop)));
        // With several slots on a page, nUpPage draws headings and merged cells for each slot
        // itself.
        const bool nUp = e.m_nUp && !e.m_slots.empty();
        if (!nUp && (e.m_headingsApart || (j > 1 && o.repeatHeadings)))
            printHeadings(s, bodyTop - e.m_headingRowsH, 0);
        // A page that goes on with a statement names it above its headings.
        if (!nUp && j > 1 && e.m_continuedH > 0 && j <= int(e.m_pages.size())) {
            // Stands directly above the repeated headings, in the strip of m_continuedH.
            const QString t = continuedTitle(g, e.m_pages[size_t(j - 1)].first);
            if (!t.isEmpty()) text(leftPos, bodyTop - e.m_headingRowsH - e.m_continuedH, t, e.continuedFont());
        }
        // Must come after the headings and before the rows: printHeadings fills vmap with its own
        // rows, and printRow reads vmap to leave out the cells drawn here.
        if (!nUp && verticalMerge() && j <= int(e.m_pages.size()) && s <= int(e.m_sections.size())) {
            const auto& pg = e.m_pages[size_t(j - 1)];
            const auto& sec = e.m_sections[size_t(s - 1)];
            printMergedCols(pg.first, pg.last, sec.first, sec.last, bodyTop, 0);
        }
        // Page number.
        const bool number = o.numbering == NumberingAll || (o.numbering == NumberingAfterFirst && n != 1);
        if (number) {
            QString t = QStringLiteral("Page ") + QString::number(n);
            if (o.pageOfN) t += QStringLiteral(" of ") + QString::number(total);
            const double ph = e.textHeight(QStringLiteral("P"), body);
            double ny;
            // Counts on the order of the enum: the locations at the top have values up to TopLeft.
            if (o.numberLocation <= TopLeft) {
                ny = aboveTop() ? 0 : topPos;
            } else {
                ny = printH - ph;
                // Without room below the bottom margin, the number stands just inside it.
                if (!belowBottom()) ny -= (e.m_bottom - e.m_geo.marginBottom) * e.m_fy;
            }
            double nx;
            if (o.numberLocation == TopRight || o.numberLocation == BottomRight)
                nx = printW - (e.m_right - e.m_geo.marginRight) * e.m_fx - e.textWidth(t + QStringLiteral("XX"), body);
            else if (o.numberLocation == TopCentre || o.numberLocation == BottomCentre)
                nx = (space - e.textWidth(t, body)) / 2;
            else
                nx = leftPos;
            text(nx, ny, t, body);
        }
    }

    bool aboveTop() const
    {
        // The option alone is not enough: the margin must also leave room for the number beyond
        // the printer's own. Needs body, so beginPage comes first.
        return o.aboveTop && e.m_top - e.m_geo.marginTop > e.twips(QStringLiteral("P"), body, true);
    }
    bool belowBottom() const
    {
        return o.belowBottom && e.m_bottom - e.m_geo.marginBottom > e.twips(QStringLiteral("P"), body, true);
    }

    bool horizontalMerge() const
    {
        // Free and restricted-to-all merging work in both directions; restricting to rows or to
        // columns allows one.
        const int m = g.mergeCells();
        return m == MergeFree || m == MergeRestrictRows || m == MergeRestrictAll;
    }
    bool verticalMerge() const
    {
        const int m = g.mergeCells();
        return m == MergeFree || m == MergeRestrictColumns || m == MergeRestrictAll;
    }

    void body_()
    {
        if (e.m_nUp && !e.m_slots.empty()) return;
        // pageRow and section count from 1, the engine's vectors from 0.
        const auto& pg = e.m_pages[size_t(pageRow - 1)];
        double y = bodyTop;
        for (int r = pg.first; r <= pg.last; ++r) {
            // Hidden rows have no height; they are neither drawn nor moved past.
            if (e.m_rowH[size_t(r)] <= 0) continue;
            printRow(r, section, 0, y);
            y += e.m_rowH[size_t(r)];
        }
    }

    void nUpPage(int n)
    {
        const auto& slotList = e.m_slots[size_t(n - 1)];
        for (size_t a = 0; a < slotList.size(); ++a) {
            const auto& slot = slotList[a];
            // A slot whose last row lies before its first is empty.
            if (slot.last < slot.first) continue;
            // Distance of slot a from the first: with a range 4000 wide and no extra width, slot 2
            // starts (4000 + 373) * 2 = 8746 further right.
            const double shift = (e.m_rangeW + kSlotGap + e.m_extraW) * double(a);
            double y = bodyTop;
            if (e.m_headingsApart || (n > 1 && o.repeatHeadings)) {
                printHeadings(1, bodyTop - e.m_headingRowsH, shift);
            } else if (n == 1 && a > 0 && o.repeatHeadings) {
                // On the first page the later slots have no strip above bodyTop for headings, so
                // these take the top of the slot and its rows start m_headingRowsH lower.
                printHeadings(1, bodyTop, shift);
                y += e.m_headingRowsH;
            }
            if (verticalMerge() && !e.m_sections.empty())
                printMergedCols(slot.first, slot.last, e.m_sections[0].first, e.m_sections[0].last, y, shift);
            for (int r = slot.first; r <= slot.last; ++r) {
                if (e.m_rowH[size_t(r)] <= 0) continue;
                printRow(r, 1, shift, y);
                y += e.m_rowH[size_t(r)];
            }
        }
    }

    // The fixed rows of a section from y down.
    void printHeadings(int s, double y, double xShift)
    {
        // Before the rows, so that printRow finds in vmap which heading cells are already drawn.
        if (verticalMerge() && s <= int(e.m_sections.size()))
            printMergedCols(0, g.fixedRows() - 1, e.m_sections[size_t(s - 1)].first,
                            e.m_sections[size_t(s - 1)].last, y, xShift);
        for (int r = 0; r < g.fixedRows() && r < int(e.m_rowH.size()); ++r) {
            if (e.m_rowH[size_t(r)] <= 0) continue;
            printRow(r, s, xShift, y);
            y += e.m_rowH[size_t(r)];
        }
    }

    // While system is true the line colour is the plain black one, and box need not restore the
    // line of the row above.
    struct Colours { QColor back, fore, line; bool system = true; };
    Colours colours(int row, int col) const
    {
        const bool heading = row < g.fixedRows() || col < g.fixedCols();
        Colours c;
        c.back = Qt::white;
        c.fore = Qt::black;
        c.line = Qt::black;
        if (o.backColours) {
            // A cell's own colour counts when it is valid; otherwise the grid's background is
            // used.
            if (heading) c.back = g.backColorFixed();
            else c.back = g.cellBackColor(row, col).isValid() ? g.cellBackColor(row, col) : g.backColor();
        } else if (heading && o.shadeHeadings) {
            c.back = QColor(230, 230, 230);
        }
        if (o.textColours) c.fore = heading ? g.foreColorFixed() : g.cellForeColor(row, col);
        if (o.gridLines && o.gridLineColours) {
            c.line = heading ? g.gridColorFixed() : g.gridColor();
            c.system = false;
        }
        return c;
    }

    // Gives each column the id of its merge group, 0 for none. Texts A, A, A, B, C, C yield 1001,
    // 1002, 1003, 0, 2001, 2002.
    std::vector<int> mergedRow(int row, int sectionStart, int lastCol) const
    {
        std::vector<int> ids(size_t(g.cols()), 0);
        if (!horizontalMerge() || !g.mergeRow(row)) return ids;
        int counter = 0;
        // When merging across sheets the groups are formed over the whole row, so printRow can see
        // that one passes the edge of a section. Otherwise the section's first column never joins
        // the column before it, unless both are fixed.
        const int start = o.mergeAcross ? 0 : sectionStart;
        for (int i = 1; i <= lastCol && i < g.cols(); ++i) {
            if (!(i < g.fixedCols() || i > start)) continue;
            // Fixed and ordinary columns never merge with each other.
            if ((i - 1 < g.fixedCols()) != (i < g.fixedCols())) continue;
            if (g.text(row, i) != g.text(row, i - 1)) continue;
            // A cell already taken by a vertical group cannot start or extend a horizontal one.
            if (inVertical(row, i - 1)) continue;
            if (ids[size_t(i - 1)] == 0) {
                counter += 1000;
                ids[size_t(i - 1)] = counter + 1;
            }
            ids[size_t(i)] = ids[size_t(i - 1)] + 1;
        }
        return ids;
    }

    bool inVertical(int row, int col) const
    {
        // Uses find because the method is const and must not add entries. A stored 0 also means no
        // group: the lookups in printMergedCols leave such entries.
        auto it = vmap.find({row, col});
        return it != vmap.end() && it->second != 0;
    }

    void box(double x, double y, double w, double h, const Colours& c)
    {
        const bool lines = o.gridLines;
        if (!lines && !o.shadeHeadings) return;
        p.setPen(lines ? linePen(c.line) : QPen(Qt::NoPen));
        p.setBrush(c.back);
        p.drawRect(QRectF(x * sx, y * sy, w * sx, h * sy));
        // This box's top edge has just covered the bottom line of the row above. Where the colours
        // differ, as between headings and body, that line is drawn again in its own colour.
        if (lines && prevLine.isValid() && prevLine != c.line && !c.system) {
            p.setPen(linePen(prevLine));
            p.drawLine(QPointF(x * sx, y * sy), QPointF((x + w) * sx, y * sy));
        }
    }

    // Lines two device pixels wide.
    static QPen linePen(const QColor& colour)
    {
        QPen pen(colour, 2);
        // Cosmetic, so the width stays two device pixels under any painter transform.
        pen.setCosmetic(true);
        return pen;
    }

    void drawCellText(double x, double y, double w, double h, int code, int row, int col,
                      GridPrintEngine::CellLayout& l, const Colours& c, const QFont& font)
    {
        double tx = x, ty = y;
        if (code & 2) tx = x + kPad;
        if (code & 4) tx = x + (w - l.textWidth) / 2;
        if (code & 8) tx = x + w - l.textWidth - kPad;
        // Only with height to spare; a text taller than its cell starts at the top.
        if ((code & 64) && h - l.textHeight > 0) ty = y + (h - l.textHeight);
        if ((code & 32) && h - l.textHeight > 0) ty = y + (h - l.textHeight) / 2;
        QFont f = font;
        if (l.pointSize > 0) f.setPointSizeF(l.pointSize);
        if (l.lines.isEmpty()) {
            text(tx, ty, l.text, f, c.fore);
        } else {
            const double lh = e.textHeight(QStringLiteral("X"), f);
            for (const QString& s : l.lines) {
                // Each line is placed by its own width; tx was worked out from the widest.
                double lx = tx;
                const double lw = e.textWidth(s, f);
                if (code & 4) lx = x + (w - lw) / 2;
                if (code & 8) lx = x + w - lw - kPad;
                text(lx, ty, s, f, c.fore);
                ty += lh;
            }
        }
    }

    void picture(double x, double y, double w, double h, int row, int col)
    {
        if (!o.printCellImages) return;
        const QImage img = g.cellPicture(row, col);
        if (img.isNull()) return;
        const double maxW = w - kPad, maxH = h - 2;
        QSizeF size(img.width() * 15.0, img.height() * 15.0);
        // Pictures are only ever made smaller, in proportion. The least of 1 keeps the target size
        // positive in a cell narrower than the padding.
        if (size.width() > maxW || size.height() > maxH) size.scale(qMax(1.0, maxW), qMax(1.0, maxH), Qt::KeepAspectRatio);
        const int a = g.cellPictureAlignment(row, col);
        double px = x + kPad, py = y + 1;
        // Alignments go in threes, left, centre, right, and within each three top, middle, bottom.
        // A picture never starts left of the padding.
        if (a >= 3 && a <= 5) px = qMax(x + kPad, x + (w - size.width()) / 2);
        else if (a >= 6 && a <= 8) px = qMax(x + kPad, x + w - size.width() - 1);
        if (a == 1 || a == 4 || a == 7) py = qMax(y + 1, y + (h - size.height()) / 2);
        else if (a == 2 || a == 5 || a == 8) py = qMax(y + 1, y + h - size.height() - 1);
        p.drawImage(QRectF(px * sx, py * sy, size.width() * sx, size.height() * sy), img);
    }

    void printRow(int row, int s, double xShift, double y)
    {
        double x = leftPos + xShift;
        const auto& sec = e.m_sections[size_t(s - 1)];
        std::vector<int> cols;
        // The fixed columns are repeated before the section's own on later sheets, and on the
        // first one too when the engine has set extra width.
        if (o.repeatCaptions && (s != 1 || e.m_extraW > 0))
            for (int c = 0; c < g.fixedCols(); ++c) cols.push_back(c);
        for (int c = sec.first; c <= sec.last; ++c) cols.push_back(c);
        const bool hm = horizontalMerge() && g.mergeRow(row);
        const std::vector<int> ids = hm ? mergedRow(row, o.mergeAcross ? 0 : sec.first, o.mergeAcross ? g.cols() - 1 : sec.last)
                                        : std::vector<int>();
        const double rh = e.m_rowH[size_t(row)];
        QColor lastLine;
        for (int c : cols) {
            const double cw = e.m_colW[size_t(c)];
            if (cw <= 0) continue;
            // printMergedCols has drawn this cell; x still moves on, or the cells after it would
            // slide left.
            if (verticalMerge() && inVertical(row, c)) { x += cw; continue; }
            int code = e.GetCellAlignment(row, c);
            if (code == 1) {
                if (row >= g.fixedRows()) code = e.m_colAlign[size_t(c)];
                else code = g.fixedAlignment(c) + 1;
            }
            GridPrintEngine::CellLayout l;
            l.source = g.text(row, c);
            l.width = cw;
            l.height = rh;
            const int id = hm ? ids[size_t(c)] : 0;
            bool drawn = true;
            if (id != 0) {
                const bool firstOfGroup = id % 1000 == 1;
                // Later cells of a group are covered by the box of its first. The section's first
                // column is the exception: its group may have begun on an earlier sheet, and the
                // rest has to be drawn here.
                if (!firstOfGroup && c != sec.first) {
                    drawn = false;
                } else {
                    for (int k = c + 1; k <= sec.last && groupOf(ids[size_t(k)]) == groupOf(id); ++k)
                        l.width += e.m_colW[size_t(k)];
                    // The group goes on beyond this sheet. The id after the last column can be set
                    // only when merging across, as mergedRow otherwise stops at the section's end.
                    const bool runsOn = sec.last + 1 < int(ids.size())
                        && groupOf(ids[size_t(sec.last)]) == groupOf(id)
                        && groupOf(ids[size_t(sec.last + 1)]) == groupOf(id);
                    if (runsOn) {
                        // Left and top, so that the text can read on from one sheet to the next.
                        code = 18;
                        l.runsOn = !g.wordWrap();
                    }
                    if (c == sec.first && c != 0 && o.mergeAcross && !firstOfGroup) {
                        // Adds up the group's columns on earlier sheets, for instance 1000 + 1500
                        // = 2500. The call below fits the text to that width and leaves the rest
                        // in l.source; carried then goes back to 0 so that the rest is fitted to
                        // this sheet's width.
                        double carried = 0;
                        for (int k = c - 1; k >= 0 && groupOf(ids[size_t(k)]) == groupOf(id); --k)
                            carried += e.m_colW[size_t(k)];
                        code = 18;
                        l.carried = carried;
                        e.TruncateAndWrapC(l, body);
                        l.carried = 0;
                    }
                }
            }
            const Colours col = colours(row, c);
            QFont font = body;
            if (row == 0) font.setBold(true);
            // Fitted and wrapped in the type it prints in.
            font = e.cellFont(font, row, c);
            if (drawn && l.width > 0) {
                box(x, y, l.width, rh, col);
                lastLine = col.line;
                e.TruncateAndWrapC(l, font);
                if (!l.text.isEmpty() || !l.lines.isEmpty()) {
                    // The picture goes first, so that the text lies on top of it.
                    picture(x, y, l.width, rh, row, c);
                    drawCellText(x, y, l.width, rh, code, row, c, l, col, font);
                } else if (!(hm && id != 0)) {
                    picture(x, y, l.width, rh, row, c);
                }
            }
            x += cw;
        }
        // Kept for the next row, whose boxes cover this row's bottom line.
        if (lastLine.isValid()) prevLine = lastLine;
    }

    // Vertical merging: groups of equal texts down a column.
    void findMergedCols(int firstRow, int lastRow, int firstCol, int lastCol)
    {
        // Holds one block of rows at a time, headings or a page's body, so each block must be
        // drawn before the next is searched.
        vmap.clear();
        int counter = 0;
        for (int c = firstCol; c <= lastCol && c < g.cols(); ++c) {
            if (e.m_colW[size_t(c)] <= 0 || !g.mergeCol(c)) continue;
            for (int r = firstRow + 1; r <= lastRow; ++r) {
                // Rows on either side of the heading's edge never merge, even with equal texts.
                const bool bothHeading = r - 1 < g.fixedRows() && r < g.fixedRows();
                const bool bothBody = r - 1 >= g.fixedRows();
                if (!(bothHeading || bothBody) || g.text(r, c) != g.text(r - 1, c)) continue;
                // This reference stays valid while the next entry is inserted, which std::map
                // guarantees; a hash container might not.
                int& above = vmap[{r - 1, c}];
                if (above == 0) {
                    counter += 1000;
                    above = counter + 1;
                }
                vmap[{r, c}] = above + 1;
            }
        }
    }

    void printMergedCols(int firstRow, int lastRow, int firstCol, int lastCol, double y0, double xShift)
    {
        findMergedCols(firstRow, lastRow, firstCol, lastCol);
        if (vmap.empty()) return;
        double x = leftPos + xShift;
        for (int c = firstCol; c <= lastCol && c < g.cols(); ++c) {
            const double cw = e.m_colW[size_t(c)];
            if (cw <= 0) continue;
            double y = y0, groupTop = y0, groupH = 0;
            int group = 0;
            // Goes one row too far on purpose: id 0 there closes a group that reaches the last
            // row. The break below comes before that row's height is read.
            for (int r = firstRow; r <= lastRow + 1; ++r) {
                const int id = r <= lastRow ? vmap[{r, c}] : 0;
                if (group != 0 && groupOf(id) != group) {
                    // The group ended on the row above. Its texts are all equal, so this row can
                    // supply text, colours and alignment for the whole box.
                    const int lastR = r - 1;
                    const Colours col = colours(lastR, c);
                    box(x, groupTop, cw, groupH, col);
                    GridPrintEngine::CellLayout l;
                    l.source = g.text(lastR, c);
                    l.width = cw;
                    l.height = groupH;
                    const QFont font = e.cellFont(body, lastR, c);
                    e.TruncateAndWrapC(l, font);
                    int code = e.GetCellAlignment(lastR, c);
                    if (code == 1) code = e.m_colAlign[size_t(c)];
                    picture(x, groupTop, cw, groupH, lastR, c);
                    if (!l.text.isEmpty() || !l.lines.isEmpty())
                        drawCellText(x, groupTop, cw, groupH, code, lastR, c, l, col, font);
                    group = 0;
                }
                if (r > lastRow) break;
                const double h = e.m_rowH[size_t(r)];
                if (id != 0) {
                    // The group's first row fixes its top. With three rows of 300 and the last two
                    // merged, the box starts 300 down and is 600 high.
                    if (group == 0) { group = groupOf(id); groupTop = y; groupH = 0; }
                    groupH += h;
                }
                y += h;
            }
            x += cw;
        }
    }

    // Ascent in device pixels of the painter's device.
    double ascent(const QFont& f)
    {
        const QString key = f.key();
        auto it = ascents.find(key);
        // Cached by font key, since text needs the ascent for each piece it draws.
        if (it == ascents.end()) it = ascents.insert(key, QFontMetricsF(f, p.device()).ascent());
        return *it;
    }

    QHash<QString, double> ascents;
    GridPrintEngine& e;
    const GridSource& g;
    const GridPrintOptions& o;
    QPainter& p;
    QFont body;
    QColor prevLine;
    double sx = 1, sy = 1;
    double leftPos = 0, topPos = 0, printW = 0, printH = 0, rightEdge = 0, space = 0, bodyTop = 0;
    int pageRow = 1, section = 1;
    // Merge id by row and column, for the block of rows last given to findMergedCols.
    std::map<std::pair<int, int>, int> vmap;
};

// Draws the chosen pages on the target. On failure it returns false and fills error, which may be
// null.
bool GridPrintEngine::render(PageTarget& target, QString* error, const Progress& progress)
{
    m_progress = 0;
    // Also protects the drawer, which uses the grid and the first section and page unchecked.
    if (!m_grid || m_sections.empty() || m_pages.empty()) {
        if (error) *error = QStringLiteral("There is nothing to print.");
        return false;
    }
    ReadColAlignments();
    const int total = pageCount();
    for (int n = 1; n <= total; ++n) {
        // An empty list means all pages. A chosen page keeps its own number: for pages 3 and 5 the
        // target gets 1 and 2, while the sheets say 3 and 5.
        if (!m_pageList.isEmpty() && !m_pageList.contains(n)) continue;
        QString err;
        QPainter* painter = target.beginPage(m_progress + 1, &err);
        if (!painter) {
            target.abort();
            if (error) *error = err;
            return false;
        }
        ++m_progress;
        painter->save();
        GridPageDrawer d(*this, *painter);
        d.beginPage();
        if (m_nUp && !m_slots.empty()) {
            d.pageRow = 1;
            d.section = 1;
            d.startPage(n, total);
            d.nUpPage(n);
        } else {
            d.startPage(n, total);
            d.body_();
        }
        // Undoes the reset transform, fonts and pens before the target closes the page.
        painter->restore();
        target.endPage();
        if (progress) progress(n, total);
    }
    QString err;
    // Finishing can fail after all pages are drawn; the job is then aborted as when a page cannot
    // begin.
    if (!target.finish(&err)) {
        target.abort();
        if (error) *error = err;
        return false;
    }
    return true;
}

} // namespace printing
