/*
 * Draws a bill on sheets as a scheme lays it out, into pictures for the preview or on a printer.
 * render() gets a painter for each sheet from the target, draws frame, header and item columns,
 * and puts the footer on the last sheet. planFooter() settles where the footer texts go before
 * they are drawn; its first run tells whether the footer needs a sheet of its own. The drawing
 * functions share m_p, m_font and the dpi values, so they work only between beginPage() and
 * endPage().
 */
#include "printing/GraphicRenderer.h"

#include "core/Numbers.h"
#include "printing/FitText.h"
#include "printing/TemplateVariables.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPrinter>

namespace printing {

// ------------------------------------------------------------------ targets

QPainter* PictureTarget::beginPage(int page, QString* error)
{
    while (pages.size() < page) pages.append(QPicture());
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(&pages[page - 1])) {
        if (error) *error = QStringLiteral("The preview page could not be drawn.");
        m_painter.reset();
        return nullptr;
    }
    return m_painter.get();
}

// Must run before the next beginPage(): the painter points at an element of pages, and appending
// to the list may move it.
void PictureTarget::endPage()
{
    if (m_painter) m_painter->end();
    m_painter.reset();
}

// The printer is not owned and must outlive the target, because ending the painter still uses it.
PrinterTarget::~PrinterTarget()
{
    if (m_painter && m_painter->isActive()) m_painter->end();
}

// One painter serves the whole job. The first call starts it, and with it the print job; later
// calls only ask the printer for a new sheet, since another begin() would start another job. After
// a failure render() calls abort().
QPainter* PrinterTarget::beginPage(int page, QString* error)
{
    if (!m_painter) {
        m_painter = std::make_unique<QPainter>();
        if (!m_painter->begin(m_printer)) {
            if (error) *error = QStringLiteral("The printer could not start the print job.");
            m_painter.reset();
            return nullptr;
        }
    } else if (!m_printer->newPage()) {
        if (error) *error = QStringLiteral("The printer could not start a new page.");
        return nullptr;
    }
    return m_painter.get();
}

bool PrinterTarget::finish(QString* error)
{
    // When no page was begun there is no painter, and finishing succeeds with nothing printed.
    if (m_painter && m_painter->isActive() && !m_painter->end()) {
        if (error) *error = QStringLiteral("The print job could not be finished.");
        return false;
    }
    m_painter.reset();
    return true;
}

void PrinterTarget::abort()
{
    // The abort comes before the painter ends, since ending the painter is what completes a job.
    if (m_printer) m_printer->abort();
    if (m_painter && m_painter->isActive()) m_painter->end();
    m_painter.reset();
}

// ------------------------------------------------------------------- texts

QStringList printedLines(const QString& text)
{
    // A line break is CR LF, CR or LF alone; a text whose breaks are all at
    // its end is one line.
    QString t = text;
    // CR LF goes first: were LF replaced before it, each CR LF would become two breaks with an
    // empty line between.
    t.replace(QLatin1String("\r\n"), QLatin1String("\r"));
    t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    const int cr = int(t.indexOf(QLatin1Char('\r')));
    // The text goes back as it came, with the breaks at its end. "A", CR, "B" gives two lines;
    // "A", CR LF gives one.
    if (cr < 0 || t.mid(cr + 1).trimmed().isEmpty()) return {text};
    return t.split(QLatin1Char('\r'));
}

// ----------------------------------------------------------------- settings

int pageCount(int lines, int linesPerPage)
{
    if (lines <= 0 || linesPerPage <= 0) return 0;
    // A part-filled sheet counts as a whole one: 70 lines at 35 a sheet make 2 sheets, 71 make 3.
    return lines % linesPerPage == 0 ? lines / linesPerPage : lines / linesPerPage + 1;
}

// Reads the scheme's text fields as numbers once for the whole rendering. A zoom of 0 or less
// becomes 1, and 0 or fewer lines per page become 35; the paper size has no such default.
RenderSettings RenderSettings::fromScheme(const GraphicScheme& s, double zoom)
{
    RenderSettings r;
    r.zoom = zoom > 0 ? zoom : 1.0;
    r.leftMargin = Numbers::Val(s.leftMargin);
    r.lineThickness = Numbers::Val(s.lineThickness);
    r.paperWidth = Numbers::Val(s.paperWidth);
    r.paperHeight = Numbers::Val(s.paperHeight);
    r.linesPerPage = int(Numbers::Val(s.noOfItems));
    if (r.linesPerPage <= 0) r.linesPerPage = 35;
    r.logoPath = s.logoPath;
    return r;
}

// ---------------------------------------------------------------- renderer

GraphicRenderer::GraphicRenderer(const GraphicScheme& scheme, const BillPrintRecord& bill,
                                 const RenderSettings& settings)
    : m_scheme(scheme), m_bill(bill), m_s(settings)
{
}

// The loop reads m_pages afresh on each turn, and the count may grow by one during sheet 1 when
// the footer turns out to need its own sheet. A page that cannot begin, or a job that cannot
// finish, aborts the target and leaves the reason in m_error. A bill with no items has 0 pages, so
// nothing is drawn.
bool GraphicRenderer::render(PageTarget& target)
{
    m_error.clear();
    m_pages = pageCount(m_bill.ItemCount, m_s.linesPerPage);
    const int itemPages = m_pages;
    bool footerSheet = false;
    // The starting font: drawText() and blockFont() build on m_font, so a record with a blank face
    // or a size of 7 or less takes what it holds.
    m_font = QFont(QStringLiteral("Tahoma"));
    m_font.setPointSizeF(8);
    for (int p = 1; p <= m_pages; ++p) {
        m_p = target.beginPage(p, &m_error);
        if (!m_p) {
            target.abort();
            return false;
        }
        // The scale comes from the device in hand and must be set before planFooter() below, which
        // measures type with it.
        m_dpiX = m_p->device()->logicalDpiX();
        m_dpiY = m_p->device()->logicalDpiY();
        if (p == 1) {
            // A footer that does not fit below the last item sheet's table
            // in readable type goes on a sheet of its own.
            bool fits = true;
            planFooter(0, &fits);
            if (!fits) {
                footerSheet = true;
                m_pages = itemPages + 1;
            }
        }
        // The extra sheet has frame, header, footer and marks but no item columns; footerLift()
        // moves the footer up into the room they leave.
        if (footerSheet && p == m_pages) {
            m_p->setBrush(Qt::NoBrush);
            m_p->setPen(QPen(Qt::black));
            drawBox(m_s.leftMargin + 0.2, 0.2, m_s.paperWidth - 0.4, m_s.paperHeight - 0.4);
            headerPass(p);
            footerPass(footerLift());
            sheetMarks(p);
            target.endPage();
            continue;
        }
        m_p->setBrush(Qt::NoBrush);
        m_p->setPen(QPen(Qt::black));
        // Page frame from (m + 0.2, 0.2) to (W - 0.4, H - 0.2).
        drawBox(m_s.leftMargin + 0.2, 0.2, m_s.paperWidth - 0.4, m_s.paperHeight - 0.4);
        headerPass(p);
        // The item columns are the 35 nodes after kItemDetails.
        for (int n = kItemDetails + 1; n <= kItemDetails + 35; ++n)
            if (m_scheme.ticked(n) && m_scheme.hasRecord(n)) itemColumn(m_scheme.recordOf(n), p);
        // With a footer sheet to come, m_pages lies past the last item sheet, so that sheet gets
        // no footer here.
        if (p == m_pages) footerPass(0);
        if (m_pages > 1) sheetMarks(p);
        target.endPage();
    }
    m_p = nullptr;
    if (!target.finish(&m_error)) {
        target.abort();
        return false;
    }
    return true;
}

void GraphicRenderer::sheetMarks(int page)
{
    // A document of several sheets says on each which sheet it is and, but
    // on the last, that it goes on: the totals are on the last sheet only.
    const int pageNo = nodeNumber(QStringLiteral("PageNo"));
    // When the scheme prints PageNo itself, headerPass() draws it, and the number at the foot is
    // left out.
    const bool numbered = m_scheme.ticked(pageNo) && m_scheme.hasRecord(pageNo);
    // The marks stand 0.45 above the paper's end; planFooter() ends its room at 0.5 when there are
    // several sheets, which leaves this strip for them.
    const double y = m_s.paperHeight - 0.45, m = m_s.leftMargin;
    const QString face = QStringLiteral("Tahoma");
    setFont(face, 8, false);
    if (page < m_pages)
        drawText(QStringLiteral("Continued on page %1 ...").arg(page + 1), m + 0.3, y, 3.5, AlignLeft, face, 8, false);
    if (!numbered)
        drawText(pageNoText(page, m_pages), m + m_s.paperWidth - 4.2, y, 3.5, AlignRight, face, 8, false);
}

// Sets m_font afresh so that no slant or underline carries over from an earlier text. Size 0
// stands for 8. The zoom is not applied here: drawText() does that for sizes above 7.
void GraphicRenderer::setFont(const QString& face, double size, bool bold)
{
    if (!m_p) return;
    m_font.setFamily(face);
    m_font.setPointSizeF(size == 0 ? 8 : size);
    m_font.setBold(bold);
    m_font.setItalic(false);
    m_font.setUnderline(false);
    m_font.setStrikeOut(false);
}

// Draws one line, or several below each other when the text has breaks inside. The font chosen
// stays in m_font for the next call. A single line is set in by 10 twips at the left, or 20 when
// aligned right; several lines get no inset, and drawLines() follows the same rule.
void GraphicRenderer::drawText(const QString& text, double left, double top, double width,
                               int alignment, const QString& fontName, double fontSize, bool bold)
{
    double X = dx(left), Y = dy(top);
    const double S = dx(width);
    if (!fontName.trimmed().isEmpty()) m_font.setFamily(fontName);
    if (fontSize > 7) m_font.setPointSizeF(fontSize * m_s.zoom);
    m_font.setBold(bold);
    m_p->setFont(m_font);
    const QFontMetricsF fm(m_font, m_p->device());

    QStringList lines = printedLines(text);
    const bool several = lines.size() > 1;
    if (!several) lines = QStringList{text};
    for (const QString& line : lines) {
        const double w = fm.horizontalAdvance(line);
        double x;
        if (alignment == AlignCentre) x = X + S / 2 - w / 2;
        else if (alignment == AlignRight) x = X + S - w - (several ? 0 : twipsX(20));
        else x = X + (several ? 0 : twipsX(10));
        // QPainter wants the baseline, so the ascent leads there from the top of the line.
        m_p->drawText(QPointF(x, Y + fm.ascent()), line);
        if (several) Y += fm.height();
    }
}

// Text that fits takes the plain way, other text is wrapped or shrunk; pitch is the height that
// two lines may share.
void GraphicRenderer::drawCell(const QString& text, double left, double top, double width,
                               double pitch, const NodeRecord& r)
{
    if (!fits(text, width, r)) {
        drawFitted(text, left, top, width, pitch, r);
        return;
    }
    drawText(text, left, top, width, r.alignment, r.fontName, r.fontSize, r.bold);
}

// Measures by the font rules of drawText(), on a copy so that m_font stays as it is. Change both
// together, or a text judged to fit would overrun its column. The 30 twips are the two insets of
// drawText(), 10 and 20. An empty text or a column without width counts as fitting.
bool GraphicRenderer::fits(const QString& text, double width, const NodeRecord& r)
{
    if (text.isEmpty() || width <= 0) return true;
    QFont f = m_font;
    if (!r.fontName.trimmed().isEmpty()) f.setFamily(r.fontName);
    if (r.fontSize > 7) f.setPointSizeF(r.fontSize * m_s.zoom);
    f.setBold(r.bold);
    const QFontMetricsF fm(f, m_p->device());
    return fm.horizontalAdvance(text) <= dx(width) - twipsX(30);
}

void GraphicRenderer::drawFitted(const QString& text, double left, double top, double width,
                                 double pitch, const NodeRecord& r)
{
    // A value wider than its column never runs over the next one: a text
    // with blanks goes on two lines where the line pitch holds them, and the
    // type shrinks (to 60 % at most) until it fits.
    QFont f = m_font;
    if (!r.fontName.trimmed().isEmpty()) f.setFamily(r.fontName);
    if (r.fontSize > 7) f.setPointSizeF(r.fontSize * m_s.zoom);
    f.setBold(r.bold);
    const double full = f.pointSizeF();
    const double S = dx(width) - twipsX(30), H = dy(pitch);
    QStringList lines;
    // Tries sizes in quarter-point steps and builds the lines anew for each. From 8 points the
    // floor is 4.8, so 5 is the last try, and it is used even when the text is still too wide.
    for (double size = full;; size -= 0.25) {
        f.setPointSizeF(size);
        const QFontMetricsF fm(f, m_p->device());
        lines = QStringList{text};
        const int blank = text.lastIndexOf(' ');
        // Smaller type can make two lines fit the pitch, so a text may break at a later try though
        // it could not at first.
        if (fm.horizontalAdvance(text) > S && blank > 0 && 2 * fm.height() <= H) {
            // The longest first line that fits, broken at a blank.
            int cut = blank;
            // Steps back blank by blank until the first line fits. A second line that is too long
            // fails the test below and leads to smaller type.
            while (cut > 0 && fm.horizontalAdvance(text.left(cut)) > S)
                cut = text.lastIndexOf(' ', cut - 1);
            if (cut > 0) lines = QStringList{text.left(cut), text.mid(cut + 1).trimmed()};
        }
        bool ok = true;
        for (const QString& l : lines) ok = ok && fm.horizontalAdvance(l) <= S;
        if (ok || size - 0.25 < full * 0.6) break;
    }
    m_p->save();
    // The clip keeps a text that is too wide even at the last size inside its column; save and
    // restore stop it from cutting later texts.
    m_p->setClipRect(QRectF(dx(left), dy(top) - dy(0.04), dx(width), H));
    m_p->setFont(f);
    const QFontMetricsF fm(f, m_p->device());
    double Y = dy(top);
    for (const QString& line : lines) {
        const double w = fm.horizontalAdvance(line);
        double x = dx(left) + twipsX(10);
        if (r.alignment == AlignCentre) x = dx(left) + S / 2 - w / 2;
        else if (r.alignment == AlignRight) x = dx(left) + dx(width) - w - twipsX(20);
        m_p->drawText(QPointF(x, Y + fm.ascent()), line);
        Y += fm.height();
    }
    m_p->restore();
}

// A height above 0 gives a vertical line and leaves rightEnd unused. Height 0 gives a horizontal
// line as far as rightEnd, which is a position and not a length. The line is drawn with the pen
// the caller has set.
void GraphicRenderer::drawLine(double left, double top, double height, double rightEnd)
{
    if (m_s.lineThickness < 1) return;
    if (height > 0) m_p->drawLine(QPointF(dx(left), dy(top)), QPointF(dx(left), dy(top + height)));
    else m_p->drawLine(QPointF(dx(left), dy(top)), QPointF(dx(rightEnd), dy(top)));
}

// Here right is a position while height is a length, so callers add the left edge to a width
// first. The pen set here stays on the painter afterwards.
void GraphicRenderer::drawBox(double left, double top, double right, double height)
{
    if (m_s.lineThickness < 1) return;
    QPen pen(Qt::black);
    // The thickness counts in 96 dpi pixels: 2 becomes 12.5 at 600 dpi, so a line looks equally
    // thick on screen and paper.
    pen.setWidthF(m_s.lineThickness * m_dpiX / 96.0);
    m_p->setPen(pen);
    m_p->setBrush(Qt::NoBrush);
    m_p->drawRect(QRectF(QPointF(dx(left), dy(top)), QPointF(dx(right), dy(top + height))));
}

void GraphicRenderer::drawPicture(double left, double top, double width, double height,
                                  const QString& file)
{
    const QImage img(file);
    // A picture that cannot be read leaves its place empty, and the page goes on.
    if (img.isNull()) return;
    // The logo is placed at its own size, whatever the zoom.
    m_p->drawImage(QRectF(left * m_dpiX, top * m_dpiY, width * m_dpiX, height * m_dpiY), img);
}

// Runs on each sheet, the footer's own included, so the header repeats. Texts get their value from
// GetVariableString(), except PageNo, which depends on the sheet and is made here.
void GraphicRenderer::headerPass(int page)
{
    const double m = m_s.leftMargin;
    for (int n = kHeader; n < kItemDetails; ++n) {
        if (!m_scheme.ticked(n) || !m_scheme.hasRecord(n)) continue;
        const NodeRecord r = m_scheme.recordOf(n);
        const QString key = QString::fromLatin1(nodeDef(n).key);
        if (key == QLatin1String("LOGO")) {
            if (!m_s.logoPath.isEmpty() && QFileInfo::exists(m_s.logoPath))
                drawPicture(r.left + m, r.top, r.width, r.height, m_s.logoPath);
            continue;
        }
        if (key == QLatin1String("HSeperator")) continue;
        setFont(r.fontName, r.fontSize, r.bold);
        const QString text = key == QLatin1String("PageNo")
                                 ? pageNoText(page, m_pages)
                                 : GetVariableString(m_bill, key, r.caption);
        // setFont() has to come before this test, as fits() measures with m_font where the record
        // gives no usable face or size.
        if (key == QLatin1String("OrderDetails") && !fits(text, r.width, r)) {
            drawList(text, n, r);
            continue;
        }
        drawText(text, r.left + m, r.top, r.width, r.alignment, r.fontName, r.fontSize, r.bold);
    }
}

void GraphicRenderer::drawList(const QString& text, int node, const NodeRecord& r)
{
    // A list wider than its box (a note's invoices) goes on as many lines as
    // it needs within the box, down to what stands below it (the item table
    // or the next text across its width); the type shrinks only as far as
    // that room asks, and every entry is printed.
    const double m = m_s.leftMargin;
    double bottom = m_s.paperHeight - 0.25;
    if (m_scheme.itemTop() > r.top + 0.01) bottom = qMin(bottom, m_scheme.itemTop());
    for (int n = kHeader; n < kItemDetails; ++n) {
        if (n == node || !m_scheme.ticked(n) || !m_scheme.hasRecord(n)) continue;
        const NodeRecord o = m_scheme.recordOf(n);
        // Only nodes that start lower and share part of the list's width limit its room. A width
        // of 0 is taken as 0.01, so such a node still counts.
        if (o.top <= r.top + 0.01 || o.left >= r.left + r.width || o.left + qMax(o.width, 0.01) <= r.left) continue;
        // A logo without a path is not drawn, so it takes no room from the list.
        if (QString::fromLatin1(nodeDef(n).key) == QLatin1String("LOGO") && m_s.logoPath.isEmpty()) continue;
        bottom = qMin(bottom, o.top);
    }
    const double room = qMax(bottom - r.top, 0.2);
    QFont f = blockFont(r);
    const double full = f.pointSizeF();
    const double S = dx(r.width) - twipsX(30);
    QStringList lines;
    for (double size = full;; size -= 0.25) {
        f.setPointSizeF(size);
        const QFontMetricsF fm(f, m_p->device());
        lines = wrapList<QString>(text, S, [&](const QString& t) { return fm.horizontalAdvance(t); });
        // Ends when the lines fit or the next step would go under 6 points; type smaller than 6
        // from the start gets a single try. The last try is drawn in either case.
        if (lines.size() * fm.height() <= dy(room) || size - 0.25 < qMin(full, 6.0)) break;
    }
    m_p->setFont(f);
    const QFontMetricsF fm(f, m_p->device());
    double Y = dy(r.top);
    for (const QString& line : lines) {
        const double w = fm.horizontalAdvance(line);
        double x = dx(r.left + m) + twipsX(10);
        if (r.alignment == AlignCentre) x = dx(r.left + m) + dx(r.width) / 2 - w / 2;
        else if (r.alignment == AlignRight) x = dx(r.left + m) + dx(r.width) - w - twipsX(20);
        m_p->drawText(QPointF(x, Y + fm.ascent()), line);
        Y += fm.height();
    }
}

void GraphicRenderer::itemColumn(const NodeRecord& r, int page)
{
    const double T = m_scheme.itemTop(), P = m_scheme.itemPitch();
    const int L = m_s.linesPerPage;
    const double x = r.left + m_s.leftMargin;
    const double right = m_s.paperWidth - 0.4;
    QPen pen(Qt::black);
    pen.setWidthF(qMax(1.0, m_s.lineThickness) * m_dpiX / 96.0);
    m_p->setPen(pen);

    setFont(r.fontName, r.fontSize, r.bold);
    drawText(r.caption, x + 0.04, T + 0.06, r.width - 0.04, r.alignment, r.fontName,
             r.fontSize, r.bold);
    drawLine(x, T, P * (L + 2), 0);
    drawLine(x, T, 0, right);
    drawLine(x, T + P + 0.06, 0, right);

    // A key without an array gives null; the column then keeps its caption and rules, and its
    // cells stay empty.
    const QVector<QString>* values = m_bill.lineArray(r.key);
    const int upper = values ? int(values->size()) - 1 : 0;
    double y = T + P + 0.1;
    for (int i = (page - 1) * L + 1; i <= page * L; ++i) {
        if (i > upper - 1 && values) break;
        const QString v = values && i <= upper ? values->at(i) : QString();
        drawCell(v, x + 0.04, y, r.width - 0.04, P, r);
        y += P;
    }
    drawLine(x, T + P * (L + 2), 0, right);
}

// Collects the footer's boxes and texts, then moves and shrinks them so that texts of several
// lines clear what stands below. It works on copies of the records, so the scheme stays as it is
// and nothing is drawn. The lift is taken off each top. With fits given, the caller learns whether
// the blocks keep a readable size; with null the plan goes to smaller type instead.
QVector<GraphicRenderer::Placed> GraphicRenderer::planFooter(double lift, bool* fits)
{
    if (fits) *fits = true;
    QVector<Placed> items;
    for (int n = kNodeCount; n >= 1; --n) {
        if (!m_scheme.ticked(n) || !m_scheme.hasRecord(n)) continue;
        NodeRecord r = m_scheme.recordOf(n);
        const bool box = n >= kFirstBox && n <= kLastBox;
        // The walk comes down from the last node and stops at the first one in use that is neither
        // a box nor a child of the report footer, so footer nodes must be numbered after the
        // others. footerLift() walks the same way.
        if (!box && nodeDef(n).parent != kReportFooter) break;
        r.top -= lift;
        items.push_back({n, r, box ? QString() : GetVariableString(m_bill, QString::fromLatin1(nodeDef(n).key), r.caption)});
    }
    auto textHeight = [&](const Placed& o) {
        if (o.node >= kFirstBox && o.node <= kLastBox) return o.r.height;
        if (o.text.isEmpty()) return 0.0;
        // Font heights come in device units; dividing by dpi and zoom turns them into the inches
        // of the record tops.
        return double(printedLines(o.text).size()) * QFontMetricsF(blockFont(o.r), m_p->device()).height() /
               (m_dpiY * m_s.zoom);
    };

    // A text of several lines (the footer's table and its declarations) is
    // as tall as its lines: what stands below it, across its width, moves
    // down to clear it as far as the page allows, then closes up beneath
    // it; the block's type shrinks for what room is still short, never
    // below a readable size. However many rows the footer has, the amount
    // in words and the signature never print over it.
    const double pageEnd = m_s.paperHeight - (m_pages > 1 ? 0.5 : 0.25);
    constexpr double kLeast = 7.0;   // points: the smallest type a block is shrunk to
    for (Placed& b : items) {
        const NodeRecord& r = b.r;
        if (b.text.isEmpty() || r.width <= 0) continue;
        const qsizetype lines = printedLines(b.text).size();
        if (lines < 2) continue;
        const QFont f = blockFont(r);
        const double lineHeight = QFontMetricsF(f, m_p->device()).height() / (m_dpiY * m_s.zoom);
        const double bottom = r.top + lines * lineHeight + 0.02;
        const double left = r.left, right = r.left + r.width;
        // These point into items, so the list must not grow while they are in use.
        QVector<Placed*> below;
        double next = 1e9, lowest = 0;
        for (Placed& o : items) {
            if (&o == &b || o.r.top <= r.top + 0.01) continue;
            // Texts beside the block, outside its width, stay where they are.
            if (o.r.left >= right || o.r.left + qMax(o.r.width, 0.01) <= left) continue;
            below << &o;
            next = qMin(next, o.r.top);
            lowest = qMax(lowest, o.r.top + qMax(textHeight(o), 0.01));
        }
        if (below.isEmpty()) continue;
        // Drawn in the type it was measured in.
        b.pointSize = f.pointSizeF();
        if (bottom <= next) continue;
        const double overflow = bottom - next;
        // The texts below all move by the same distance, so the gaps between them stay. With an
        // overflow of 0.3 but only 0.15 free under the lowest one, they move 0.15 and the steps
        // below find the rest.
        const double push = qBound(0.0, pageEnd - lowest, overflow);
        for (Placed* o : below) o->r.top += push;
        if (push >= overflow) continue;
        // Still short: the lines below close up under the block, each row
        // (texts side by side share one) just below the one above.
        std::sort(below.begin(), below.end(), [](const Placed* x, const Placed* y) { return x->r.top < y->r.top; });
        QVector<std::pair<double, double>> rows;   // old top, new top
        double at = bottom, rowTop = -1, rowEnd = bottom;
        for (Placed* o : below) {
            // rowTop holds the top from before the move, so it is stored before r.top is
            // overwritten. Texts within 0.01 of it belong to the same row.
            if (rowTop < 0 || o->r.top > rowTop + 0.01) {
                at = rows.isEmpty() ? bottom : rowEnd + 0.02;
                rowTop = o->r.top;
                rows.push_back({o->r.top, at});
            }
            o->r.top = rows.back().second;
            // The tallest text of a row decides where the next row starts.
            rowEnd = qMax(rowEnd, o->r.top + textHeight(*o));
        }
        if (rowEnd <= pageEnd) continue;
        // Then the block's type, as far as a readable size.
        const double room = pageEnd - (rowEnd - bottom) - r.top - 0.02;
        // Type shrinks in step with the height left once the rows below have theirs. A block 1.8
        // high with room for 1.53 goes from 9 points to 9 x 1.53 / 1.8 = 7.65.
        const double size = b.pointSize * qMax(0.0, room / (lines * lineHeight));
        // Smaller than that only where no sheet has room (drawn so rather
        // than over the words below).
        const double least = fits ? qMin(b.pointSize, kLeast) : b.pointSize * 0.5;
        // This answer makes render() give the footer a sheet of its own.
        if (size < least && fits) *fits = false;
        const double drawn = qMax(size, least);
        if (drawn < b.pointSize) {
            // The rows below follow the block's new end upwards; in the example by 1.8 x (1 - 7.65
            // / 9) = 0.27.
            const double gain = (lines * lineHeight) * (1 - drawn / b.pointSize);
            b.pointSize = drawn;
            for (Placed* o : below) o->r.top -= gain;
        }
    }
    return items;
}

// Plans anew instead of keeping the plan of sheet 1, because the lift and the number of sheets may
// have changed since. It passes null for fits, as the choice of sheet has been made by now and the
// footer must be drawn.
void GraphicRenderer::footerPass(double lift)
{
    const double m = m_s.leftMargin;
    const QVector<Placed> items = planFooter(lift, nullptr);
    for (const Placed& it : items) {
        const NodeRecord& r = it.r;
        if (it.node >= kFirstBox && it.node <= kLastBox) {
            drawBox(r.left + m, r.top, r.left + m + r.width, r.height);
            continue;
        }
        const QString& text = it.text;
        // A size above 0 marks a block that planFooter() measured. It has to be drawn in that
        // size, or it would no longer end where the plan put the texts below it.
        if (it.pointSize > 0) {
            drawLines(text, r.left + m, r.top, r, it.pointSize);
            continue;
        }
        // A total too wide for its box shrinks rather than run into its neighbour.
        if (!text.contains('\r') && printedLines(text).size() < 2 && r.width > 0)
            drawCell(text, r.left + m, r.top, r.width, qMax(r.height, 0.2), r);
        else
            drawText(text, r.left + m, r.top, r.width, r.alignment, r.fontName, r.fontSize, r.bold);
    }
}

double GraphicRenderer::footerLift()
{
    // On a sheet of its own the footer starts where the item table would.
    double top = 1e9;
    for (int n = kNodeCount; n >= 1; --n) {
        if (!m_scheme.ticked(n) || !m_scheme.hasRecord(n)) continue;
        const bool box = n >= kFirstBox && n <= kLastBox;
        if (!box && nodeDef(n).parent != kReportFooter) break;
        top = qMin(top, m_scheme.recordOf(n).top);
    }
    // Without footer nodes top is still 1e9 and the lift is 0. A footer that starts at 8.5 with
    // the table at 3.2 is lifted by 5.3; one that starts above the table stays where it is.
    return top > 1e8 ? 0.0 : qMax(0.0, top - m_scheme.itemTop());
}

// Returns a copy and leaves m_font alone. planFooter() measures with this font, so its rules have
// to change together with those in drawText().
QFont GraphicRenderer::blockFont(const NodeRecord& r) const
{
    // The face and size drawText gives a text of this record.
    QFont f = m_font;
    if (!r.fontName.trimmed().isEmpty()) f.setFamily(r.fontName);
    if (r.fontSize > 7) f.setPointSizeF(r.fontSize * m_s.zoom);
    f.setBold(r.bold);
    return f;
}

// Draws a planned block in the size given, not the record's own. The line step is the font height
// planFooter() counted with, so the block takes the height the plan gave it.
void GraphicRenderer::drawLines(const QString& text, double left, double top, const NodeRecord& r, double pointSize)
{
    QFont f = blockFont(r);
    f.setPointSizeF(pointSize);
    m_p->setFont(f);
    const QFontMetricsF fm(f, m_p->device());
    double Y = dy(top);
    const double X = dx(left), S = dx(r.width);
    for (const QString& line : printedLines(text)) {
        const double w = fm.horizontalAdvance(line);
        double x = X;
        if (r.alignment == AlignCentre) x = X + S / 2 - w / 2;
        else if (r.alignment == AlignRight) x = X + S - w;
        m_p->drawText(QPointF(x, Y + fm.ascent()), line);
        Y += fm.height();
    }
}

} // namespace printing
