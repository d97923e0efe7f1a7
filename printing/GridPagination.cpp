// Measuring the grid and the page and cutting the grid into sections across
// and pages down.

#include "printing/GridPrintEngine.h"

#include "core/ui/Prompt.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QRegularExpression>
#include <cmath>

namespace printing {

namespace {
constexpr double kPad = 56.7;           // one millimetre
// Also the threshold for hidden columns and rows: a size of 30 or less leaves a 0 in the tables,
// and the layout passes over it.
constexpr double kTwoPixels = 30;       // two screen pixels in twips
constexpr double kSlotGap = 373;        // between n-up slotList
constexpr double kTitleSize = 14;

// The image is set to 1440 dots per inch (56693 per metre), so one of its pixels is one twip and
// text measures the same whatever printer is installed.
const QPaintDevice& defaultDevice()
{
    static QImage img = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(std::lround(1440 / 0.0254)));
        i.setDotsPerMeterY(int(std::lround(1440 / 0.0254)));
        return i;
    }();
    return img;
}

void ask(const QString& text, const QString& title, ui::Icon icon)
{
    ui::msgBox(text, ui::Ok, icon, title);
}
} // namespace

// Points times 20 are twips. The right and bottom margins are what remains of the paper: a
// 612-point sheet is 12240 wide, and with a paint rect starting at 18 and 576 wide the right
// margin is 12240 - 11520 - 360 = 360.
PageGeometry PageGeometry::fromLayout(const QPageLayout& layout)
{
    PageGeometry g;
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF paint = layout.paintRect(QPageLayout::Point);
    g.paperWidth = full.width() * 20;
    g.paperHeight = full.height() * 20;
    g.printableWidth = paint.width() * 20;
    g.printableHeight = paint.height() * 20;
    g.marginLeft = paint.left() * 20;
    g.marginTop = paint.top() * 20;
    g.marginRight = g.paperWidth - g.printableWidth - g.marginLeft;
    g.marginBottom = g.paperHeight - g.printableHeight - g.marginTop;
    g.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    return g;
}

GridPrintEngine::GridPrintEngine() = default;

// The cached metrics are keyed by font alone, so they must go when the device changes, or sizes
// from the old device would be returned. The column and row tables are not measured again here.
void GridPrintEngine::setMeasureDevice(const QPaintDevice* device)
{
    m_device = device;
    m_metrics.clear();
}

// The margins are worked out again at once, because they depend on the orientation and on the
// unprintable edges. The pages are not recounted; that takes a call to CountPages.
void GridPrintEngine::setGeometry(const PageGeometry& g)
{
    m_geo = g;
    GetPrinterMargins();
}

// The metrics are built on first use of a font and kept. The returned reference is valid until
// setMeasureDevice clears the cache.
const QFontMetricsF& GridPrintEngine::metrics(const QFont& font) const
{
    const std::string key = font.key().toStdString();
    auto it = m_metrics.find(key);
    if (it == m_metrics.end()) {
        const QPaintDevice* dev = m_device ? m_device : &defaultDevice();
        it = m_metrics.emplace(key, std::make_unique<QFontMetricsF>(font, const_cast<QPaintDevice*>(dev))).first;
    }
    return *it->second;
}

// Device units are divided by device units per twip, so the result does not depend on m_fx and
// m_fy: at 600 dpi a twip is 0.4167 dots and a 100-dot text gives 240 twips. The height comes from
// the number of line breaks plus one, so an empty text still has one line; the width is that of
// the widest line.
double GridPrintEngine::twips(const QString& text, const QFont& font, bool height) const
{
    const QPaintDevice* dev = m_device ? m_device : &defaultDevice();
    const QFontMetricsF& fm = metrics(font);
    const double perTwip = (height ? dev->logicalDpiY() : dev->logicalDpiX()) / 1440.0;
    if (height) {
        const int lines = int(text.count(u'\n')) + 1;
        return fm.height() * lines / perTwip;
    }
    if (!text.contains(u'\n')) return fm.horizontalAdvance(text) / perTwip;
    double w = 0;
    for (const QString& line : text.split(u'\n')) w = qMax(w, fm.horizontalAdvance(line));
    return w / perTwip;
}

// Scaling enlarges the page in virtual units and leaves the column table in twips. A text must be
// multiplied alike to be compared with the page: 800 twips at a factor of 1.25 take 1000 units.
double GridPrintEngine::textWidth(const QString& text, const QFont& font) const
{
    return twips(text, font, false) * m_fx;
}

double GridPrintEngine::textHeight(const QString& text, const QFont& font) const
{
    return twips(text, font, true) * m_fy;
}

// ------------------------------------------------------------------ margins

void GridPrintEngine::setupMargins()
{
    const GridPrintOptions& o = options;
    // One positive margin makes all four the caller's. Those left at 0 are then raised to the
    // unprintable edge by GetPrinterMargins.
    if (o.topMargin > 0 || o.bottomMargin > 0 || o.leftMargin > 0 || o.rightMargin > 0) {
        m_top = o.topMargin;
        m_bottom = o.bottomMargin;
        m_left = o.leftMargin;
        m_right = o.rightMargin;
        m_marginsSet = true;
        // The margins in the options are meant for portrait. Marking them so makes
        // GetPrinterMargins turn them when the page is landscape.
        m_marginOrientation = 1;
    } else {
        m_marginsSet = false;
    }
    GetPrinterMargins();
}

// These margins are given for the page as it lies now, so they are stamped with its orientation
// and are not turned here; a later setGeometry with the other orientation turns them.
void GridPrintEngine::setUserMargins(double top, double bottom, double left, double right)
{
    m_top = top;
    m_bottom = bottom;
    m_left = left;
    m_right = right;
    m_marginsSet = true;
    m_marginOrientation = m_geo.orientation;
    GetPrinterMargins();
}

void GridPrintEngine::setDefaultMargins()
{
    m_marginsSet = false;
    GetPrinterMargins();
}

// Takes the printer's margins when none are set, otherwise turns the set ones with the page, and
// finally raises them to the unprintable edges. The results overwrite the members, so a raised
// margin keeps its raised value.
void GridPrintEngine::GetPrinterMargins()
{
    const PageGeometry& g = m_geo;
    m_printerLeft = g.marginLeft;
    if (!m_marginsSet) {
        m_top = g.marginTop;
        m_bottom = g.marginBottom;
        m_right = g.marginRight;
        // With the printer's margins the left one counts as 0, and m_printerLeft must be 0 too, or
        // the qMax below would bring the edge back.
        m_left = 0;
        m_printerLeft = 0;
        m_marginOrientation = g.orientation;
    } else if (m_marginOrientation != g.orientation && m_marginOrientation > 0) {
        // The old values are copied first because the four members are permuted in place.
        const double t = m_top, l = m_left, b = m_bottom, r = m_right;
        if (g.orientation == 2) {   // portrait to landscape
            // With top 1, bottom 2, left 3 and right 4 this gives top 3, left 2, bottom 4 and
            // right 1. The other branch is the exact inverse, so turning the page twice restores
            // the margins.
            m_top = l; m_left = b; m_bottom = r; m_right = t;
        } else {
            m_top = r; m_right = b; m_bottom = l; m_left = t;
        }
        // Recording the new orientation keeps the next call from turning the margins a second
        // time.
        m_marginOrientation = g.orientation;
    }
    m_top = qMax(m_top, g.marginTop);
    m_bottom = qMax(m_bottom, g.marginBottom);
    m_left = qMax(m_left, m_printerLeft);
    m_right = qMax(m_right, g.marginRight);
}

// ------------------------------------------------------------------- tables

void GridPrintEngine::ColWidthSet()
{
    const int n = m_grid ? m_grid->cols() : 0;
    // The table has one entry for each grid column, hidden ones included, so that it can be
    // indexed by grid column. A width of 0 means hidden.
    m_colW.assign(n, 0);
    m_totalW = m_widest = 0;
    m_visibleCols = 0;
    for (int c = 0; c < n; ++c) {
        const double w = m_grid->colWidth(c);
        if (w > kTwoPixels) {
            // The pad is part of the table width, so the room for text is the entry less kPad: a
            // column of 1000 is stored as 1056.7.
            m_colW[c] = w + kPad;
            m_totalW += m_colW[c];
            m_widest = qMax(m_widest, m_colW[c]);
            ++m_visibleCols;
        }
    }
    // This may change the widths and adds up the totals again. It has to come before RowHeightSet,
    // whose rows are fitted to texts wrapped at these widths.
    FitColumnsToData();
}

// Rows get no pad, unlike columns. m_colW must already be filled, because FitRowsToData wraps the
// texts at those widths.
void GridPrintEngine::RowHeightSet()
{
    const int n = m_grid ? m_grid->rows() : 0;
    m_rowH.assign(n, 0);
    m_totalH = m_tallest = 0;
    m_visibleRows = 0;
    for (int r = 0; r < n; ++r) {
        const double h = m_grid->rowHeight(r);
        if (h > kTwoPixels) {
            m_rowH[r] = h;
            m_totalH += h;
            m_tallest = qMax(m_tallest, h);
            ++m_visibleRows;
        }
    }
    FitRowsToData();
}

namespace {
// Texts widen their column up to this width and wrap beyond it.
constexpr double kTextWidthLimit = 4320;
// Rows grow for at most this many lines of a wrapped text.
constexpr int kMostLines = 6;

// The per-character bounds of charBounds are applied just to texts that pass this test; other
// characters may be wider, so such texts are measured.
bool asciiOnly(const QString& t)
{
    for (const QChar ch : t)
        if (ch.unicode() > 126) return false;
    return true;
}

// Rows whose equal neighbouring texts are merged across: their texts span
// several columns and size none of them.
bool mergedAcross(const GridSource& g, int row)
{
    const int m = g.mergeCells();
    return (m == MergeFree || m == MergeRestrictRows || m == MergeRestrictAll) && g.mergeRow(row);
}
} // namespace

// Multiplying the length of a text by a bound gives an upper estimate of its width and saves
// measuring it: 10 characters at a bound of 120 take at most 1200, which fits a room of 1300.
// Callers pass the bold heading font and use its bounds for the body texts too.
GridPrintEngine::CharBounds GridPrintEngine::charBounds(const QFont& font) const
{
    CharBounds b;
    for (const QChar ch : QStringLiteral("WM@%mw"))
        b.text = qMax(b.text, twips(QString(ch), font, false));
    for (const QChar ch : QStringLiteral("0123456789.,-+/:%"))
        b.figure = qMax(b.figure, twips(QString(ch), font, false));
    return b;
}

void GridPrintEngine::FitColumnsToData()
{
    if (!m_grid) return;
    const int cols = int(m_colW.size()), rows = m_grid->rows();
    QFont body = m_grid->font(), heading = body;
    heading.setBold(true);
    // The cap is in twips at full size, without m_fx. The floor of 1000 keeps it positive when the
    // margins leave hardly any page.
    const double page = qMax(1000.0, m_geo.printableWidth - (m_left + m_right));
    const CharBounds bound = charBounds(heading);
    m_totalW = m_widest = 0;
    for (int c = 0; c < cols; ++c) {
        if (m_colW[c] <= 0) continue;
        const double room = m_colW[c] - kPad;
        // Widths of figures and of other texts are gathered apart because they have different
        // limits: a text can wrap, a figure must fit on one line.
        double hard = 0, widest = 0;
        for (int r = 0; r < rows; ++r) {
            const QString t = m_grid->text(r, c).trimmed();
            // A rule is cut at the cell's edge and widens nothing.
            if (t.isEmpty() || mergedAcross(*m_grid, r) || isRule(t)) continue;
            const bool ascii = asciiOnly(t);
            if (ascii && t.size() * bound.text <= room) continue;
            // A number in a fixed row, such as a year in a heading, counts as a text and not as a
            // figure.
            const bool figure = r >= m_grid->fixedRows() && isFigure(t);
            if (figure && ascii && t.size() * bound.figure <= room) continue;
            const double w = twips(t, cellFont(r == 0 ? heading : body, r, c), false);
            if (w <= room) continue;
            if (figure) hard = qMax(hard, w);
            else widest = qMax(widest, w);
        }
        // A wrapping grid keeps its widths for texts; figures always widen.
        double w = m_colW[c];
        // A text 3000 wide asks for 3086.7 and gets it; one 6000 wide gets 4320 and wraps. The
        // inner qMax leaves a column that is already wider than the limit as it is.
        if (widest > 0 && !m_grid->wordWrap()) w = qMax(w, qMin(widest + kPad + 30, qMax(w, kTextWidthLimit)));
        if (hard > 0) w = qMax(w, hard + kPad + 30);
        // The page width bounds the column even for figures, and it also cuts down a column the
        // grid itself made wider than the page.
        m_colW[c] = qMin(w, page);
        m_totalW += m_colW[c];
        m_widest = qMax(m_widest, m_colW[c]);
    }
}

void GridPrintEngine::FitRowsToData()
{
    // A wrapping grid gives its own row heights.
    if (!m_grid || m_colW.empty() || m_grid->wordWrap()) return;
    const int rows = int(m_rowH.size()), cols = int(m_colW.size());
    QFont body = m_grid->font(), heading = body;
    heading.setBold(true);
    const double lineH = twips(QStringLiteral("X"), body, true);
    const CharBounds bound = charBounds(heading);
    // The totals of RowHeightSet are built again from here, so a row that is passed over below
    // must still add its height unless it is hidden.
    m_totalH = m_tallest = 0;
    for (int r = 0; r < rows; ++r) {
        if (m_rowH[r] <= 0) continue;
        int lines = 1;
        if (mergedAcross(*m_grid, r)) {
            m_totalH += m_rowH[r];
            m_tallest = qMax(m_tallest, m_rowH[r]);
            continue;
        }
        for (int c = 0; c < cols; ++c) {
            if (m_colW[c] <= 0) continue;
            const QString t = m_grid->text(r, c).trimmed();
            if (t.isEmpty() || isRule(t) || (asciiOnly(t) && t.size() * bound.text <= m_colW[c] - kPad)) continue;
            // Figures do not wrap, so they cannot make a row grow.
            if (r >= m_grid->fixedRows() && isFigure(t)) continue;
            CellLayout l;
            l.source = t;
            l.width = m_colW[c];
            // A height this large sets no practical limit, so the lines are determined by the
            // column width.
            l.height = 1e9;
            TruncateAndWrapC(l, cellFont(r == 0 ? heading : body, r, c));
            lines = qMax(lines, qMin(kMostLines, int(l.lines.size())));
        }
        // Rows grow and do not shrink: three lines of 240 need 720 + 60 = 780, so a row of 500
        // becomes 780 and one of 900 stays.
        if (lines > 1) m_rowH[r] = qMax(m_rowH[r], lines * lineH + 2 * kTwoPixels);
        m_totalH += m_rowH[r];
        m_tallest = qMax(m_tallest, m_rowH[r]);
    }
}

// Reserves one line of type plus a pad when the page number stands inside the page body.
// CountPages calls this first, since ReadHeadings uses the top reserve and availableHeight the
// bottom one.
void GridPrintEngine::PageNumberSpace()
{
    m_topReserve = m_bottomReserve = 0;
    if (options.numbering == NumberingOmit) return;
    const double room = twips(QStringLiteral("P"), m_grid ? m_grid->font() : QFont(), true) + kPad;
    // This relies on the order of the location values: those up to and including TopLeft are at
    // the top, the later ones at the bottom.
    if (options.numberLocation <= TopLeft) {
        if (!options.aboveTop) m_topReserve = room;
    } else if (!options.belowBottom) {
        m_bottomReserve = room;
    }
}

// Words are added to a line as long as they fit. A single word wider than the page is not broken
// and gets a line of its own; runs of blanks shrink to one.
QStringList GridPrintEngine::wrapHeading(const QString& text, const QFont& font, double width) const
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        const QString next = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && textWidth(next, font) > width) {
            lines << line;
            line = word;
        } else {
            line = next;
        }
    }
    // An empty text gives one empty line, so a blank sub-heading still takes up a line in the
    // height that ReadHeadings adds up.
    if (!line.isEmpty() || lines.isEmpty()) lines << line;
    return lines;
}

QFont GridPrintEngine::continuedFont() const
{
    QFont f = m_grid ? m_grid->font() : QFont();
    if (scaled() && m_bodyFontSize > 0) f.setPointSizeF(m_bodyFontSize);
    f.setBold(true);
    f.setItalic(false);
    f.setUnderline(false);
    return f;
}

// The style bits are added to the base font and take nothing away: 5 gives bold and underline, and
// a heading stays bold whatever its cell says.
QFont GridPrintEngine::cellFont(QFont base, int row, int col) const
{
    if (!options.cellStyles || !m_grid) return base;
    const int st = m_grid->cellFontStyle(row, col);
    if (st & 1) base.setBold(true);
    if (st & 2) base.setItalic(true);
    if (st & 4) base.setUnderline(true);
    return base;
}

// Works out how much height is used above the first row on the first page (m_firstTop) and on
// later pages (m_laterTop). It needs the top reserve and, for a selection, the row range, so both
// must be set before.
void GridPrintEngine::ReadHeadings()
{
    const GridPrintOptions& o = options;
    const double pageWidth = availableWidth();
    double block = 0;
    m_titleWidth = 0;
    if (!o.reportTitle.isEmpty() && o.titleOption != TitleOmit) {
        // Measured at the size the title is printed in.
        QFont f = o.titleFont;
        f.setPointSizeF(kTitleSize);
        m_titleWidth = twips(o.reportTitle, f, false);
        // A title wider than the page goes on to more lines.
        const int lines = int(wrapHeading(o.reportTitle, f, pageWidth).size());
        // The first line takes one and a half line heights and each further one a single height:
        // three lines of 300 take 450 + 600 = 1050.
        block = 1.5 * twips(QStringLiteral("X"), f, true) + (lines - 1) * twips(QStringLiteral("X"), f, true);
    }
    if (o.subTitleRepeat || o.titleOption != TitleOmit) {
        QFont f(QStringLiteral("Times New Roman"), 12);
        f.setBold(true);
        options.subHeadFont = f;
        int lines = 0;
        // Lines are separated by a carriage return and line feeds are dropped, so both CR and CR
        // LF texts split properly.
        for (const QString& line : o.subHeadings.split(u'\r'))
            lines += int(wrapHeading(QString(line).remove(u'\n'), f, pageWidth).size());
        block += lines * twips(QStringLiteral("X"), f, true);
    }
    // The larger of the two is taken and not the sum, because the page number shares the height of
    // the title block.
    m_firstTop = qMax(block, m_topReserve);
    const bool repeatedTitle = o.titleOption == TitleOnAllPages || o.titleOption == TitleFirstRowOnly
        || o.titleOption == TitleOnceEachRow;
    m_laterTitle = repeatedTitle ? m_firstTop : 0;
    // Later pages keep room for a page number at the top too, so that it
    // never runs into the first row.
    m_laterTitle = qMax(m_laterTitle, m_topReserve);
    m_headingRows = o.repeatHeadings && m_grid ? m_grid->fixedRows() : 0;
    m_headingRowsH = 0;
    for (int r = 0; r < m_headingRows && r < int(m_rowH.size()); ++r) m_headingRowsH += m_rowH[r];
    m_laterTop = m_laterTitle + m_headingRowsH;
    m_continuedH = 0;
    if (m_grid && hasStatementTitles(*m_grid)) {
        m_continuedH = twips(QStringLiteral("X"), continuedFont(), true);
        m_laterTop += m_continuedH;
    }
    m_headingsApart = false;
    // When the selection does not contain all the heading rows, they are printed above it and need
    // room on the first page as well. With two heading rows, a selection of rows 5 to 9 adds their
    // height; one of rows 0 to 9 already includes them.
    if (m_selection && o.repeatHeadings && (m_firstRow > 0 || m_lastRow < m_headingRows - 1)) {
        m_firstTop += m_headingRowsH;
        m_headingsApart = true;
    }
}

// m_captionW is the width repeated in front of later sections, m_extraW the same for the first
// one. The column range must be set before this is called.
void GridPrintEngine::RowCaptionWidth()
{
    m_captionW = m_extraW = 0;
    if (!m_grid) return;
    // Neither side of a two-sided statement is repeated beside the other's figures.
    if (m_grid->twoSided()) options.repeatCaptions = false;
    if (!options.repeatCaptions) return;
    for (int c = 0; c < m_grid->fixedCols() && c < int(m_colW.size()); ++c) m_captionW += m_colW[c];
    // The first section needs extra room just when the selection starts to the right of the
    // captions; otherwise they are among its own columns or partly so.
    if (m_selection && m_firstCol >= m_grid->fixedCols()) m_extraW = m_captionW;
}

// Margins and page grow by the same factor: 12240 less two margins of 720 leaves 10800, and at a
// factor of 1.25 there are 13500 units for the unscaled column widths.
double GridPrintEngine::availableWidth() const
{
    return (m_geo.printableWidth - (m_left + m_right)) * m_fx;
}

// The bottom reserve is taken off here. The top reserve is not, because it is already part of
// m_firstTop and m_laterTop and would count twice.
double GridPrintEngine::availableHeight() const
{
    return (m_geo.printableHeight - (m_top + m_bottom) - m_bottomReserve) * m_fy;
}

// All the checks run even after one has failed, so the user hears of each problem at once. When
// not interactive nothing is shown, and the two questions count as answered with No, which refuses
// the grid.
bool GridPrintEngine::CheckPrintLimits()
{
    const double aw = availableWidth(), ah = availableHeight();
    bool ok = true;
    const bool show = m_interactive;
    if (m_tallest > ah) {
        ok = false;
        if (show)
            ask(QStringLiteral("This report includes one, or more, row higher\nthan the available page height on the current\n"
                               "default printer. Please adjust and try again."),
                QStringLiteral("Invalid Grid Row Height"), ui::Icon::Critical);
    }
    if (m_widest > aw) {
        ok = false;
        if (show)
            ask(QStringLiteral("This report includes one, or more, column wider\nthan the available page width on the current\n"
                               "selected printer. Please change the Paper Size,\nadjust the page margins, or resize the grid column."),
                QStringLiteral("Invalid Grid Column Width"), ui::Icon::Critical);
    }
    if (m_firstTop > ah) {
        ok = false;
        if (show)
            ask(QStringLiteral("This report includes a title and sub-title longer\nthan the available page height on the current\n"
                               "selected printer. Please change the Paper Size,\nadjust the page margins, or resize the title font."),
                QStringLiteral("Invalid Title Length"), ui::Icon::Critical);
    }
    if (options.repeatHeadings && m_laterTop > ah) {
        const bool yes = show
            && ui::msgBox(QStringLiteral("The Column headings exceed the available height of the current\n"
                                         "default printer page. Would you like to cancel the\nrepeat setting?"),
                          ui::YesNo, ui::Icon::Information, QStringLiteral("Unable to Repeat Page Headings")) == ui::Yes;
        if (yes) {
            // The answer is written to the caller's options, so it also holds for later counts.
            options.repeatHeadings = false;
            m_laterTop = m_firstTop;
        } else {
            ok = false;
        }
    }
    if (options.repeatCaptions && m_captionW > aw) {
        const bool yes = show
            && ui::msgBox(QStringLiteral("The row captions exceed the available width of the current\n"
                                         "default printer page. Would you like to cancel the\nrepeat setting?"),
                          ui::YesNo, ui::Icon::Information, QStringLiteral("Unable to Repeat Row Captions")) == ui::Yes;
        if (yes) {
            options.repeatCaptions = false;
            m_captionW = m_extraW = 0;
        } else {
            ok = false;
        }
    }
    return ok;
}

// --------------------------------------------------------------- pagination

bool GridPrintEngine::CountPages()
{
    // The old result is cleared before anything can fail, so a refused grid leaves no sheets from
    // the last count.
    m_sectionsWide = m_sectionsHigh = 0;
    m_sections.clear();
    m_pages.clear();
    m_slots.clear();
    if (!m_grid) return false;
    // The tables are measured again just when their sizes differ from the grid's. Widths narrowed
    // by FitAcross therefore survive, and a changed width in a grid of the same size needs a call
    // to measure().
    if (m_colW.size() != size_t(m_grid->cols()) || m_rowH.size() != size_t(m_grid->rows())) {
        ColWidthSet();
        RowHeightSet();
    }
    // Range.
    const GridSource& g = *m_grid;
    if (m_selection) {
        // A selection may be drawn in any direction, so its two corners are put in order here.
        m_firstRow = qMin(g.row(), g.rowSel());
        m_lastRow = qMax(g.row(), g.rowSel());
        m_firstCol = qMin(g.col(), g.colSel());
        m_lastCol = qMax(g.col(), g.colSel());
    } else {
        m_firstRow = 0;
        m_lastRow = g.rows() - 1;
        m_firstCol = 0;
        m_lastCol = g.cols() - 1;
    }
    const GridPrintOptions& o = options;
    if (o.limitsActive()) {
        // Limits can narrow the range but not extend it; a negative limit is not set.
        if (o.limitRowStart >= 0) m_firstRow = qMax(m_firstRow, o.limitRowStart);
        if (o.limitColStart >= 0) m_firstCol = qMax(m_firstCol, o.limitColStart);
        if (o.limitRowEnd >= 0) m_lastRow = qMin(m_lastRow, o.limitRowEnd);
        if (o.limitColEnd >= 0) m_lastCol = qMin(m_lastCol, o.limitColEnd);
    }
    while (m_lastCol >= m_firstCol && m_colW[m_lastCol] == 0) --m_lastCol;

    // The order matters: the reserves feed the heading heights, and all three results are read by
    // CheckPrintLimits and by the cuts below.
    PageNumberSpace();
    ReadHeadings();
    RowCaptionWidth();

    // Widths and heights of the range.
    double totalW = 0, totalH = 0, widest = 0, tallest = 0;
    for (int c = m_firstCol; c <= m_lastCol; ++c) {
        totalW += m_colW[c];
        widest = qMax(widest, m_colW[c]);
    }
    for (int r = m_firstRow; r <= m_lastRow; ++r) {
        totalH += m_rowH[r];
        tallest = qMax(tallest, m_rowH[r]);
    }
    // The range replaces the whole grid here, so a column too wide for the page does not stop a
    // selection that leaves it out.
    m_widest = widest;
    m_tallest = tallest;
    m_rangeW = totalW;

    if (!CheckPrintLimits() || m_lastCol < m_firstCol) return false;
    // Read after the limits check, which may have changed the repeat options.
    const double aw = availableWidth(), ah = availableHeight();

    // Sections across.
    if (aw < totalW + m_extraW) {
        // A span with last one below first is empty. Its size starts with the width of the
        // captions drawn beside it.
        Span s{m_firstCol, m_firstCol - 1, m_extraW};
        bool anyVisible = false;
        for (int c = m_firstCol; c <= m_lastCol; ++c) {
            const double w = m_colW[c];
            // With 10000 available, a caption column of 2000 and six columns of 3000, the first
            // section holds the captions and two columns (8000), and the next starts at 2000 and
            // takes two more, giving three sections. The anyVisible test prevents a section
            // without a visible column, and hidden columns join the current one.
            if (w > 0 && anyVisible && s.size + w > aw) {
                m_sections.push_back(s);
                s = Span{c, c - 1, m_captionW};
                anyVisible = false;
            }
            s.size += w;
            s.last = c;
            anyVisible = anyVisible || w > 0;
        }
        m_sections.push_back(s);
        m_sectionsWide = 1;
    } else {
        m_sections.push_back(Span{m_firstCol, m_lastCol, totalW + m_extraW});
        // The gap is counted for each slot, the last included: 10800 available and a grid of 2000
        // give 10800 / 2373, so 4 slots.
        m_sectionsWide = qMax(1, int(aw / (totalW + kSlotGap + m_extraW)));
        if (m_sectionsWide > 1) {
            // The first slot has the heading rows within its range, but the slots beside it on
            // page one need room for them added. When the headings stand apart, m_firstTop already
            // holds that room.
            const bool addHeadings = o.repeatHeadings && !m_headingsApart;
            int page = 1, slot = 0;
            std::vector<Span> slotList;
            Span cur{m_firstRow, m_firstRow - 1, m_firstTop};
            for (int r = m_firstRow; r <= m_lastRow; ++r) {
                const double h = m_rowH[r];
                if (h == 0 || cur.size + h <= ah) {
                    cur.size += h;
                    cur.last = r;
                    continue;
                }
                slotList.push_back(cur);
                // The page number must go up before the start height is chosen below, so that the
                // first slot of a new page uses m_laterTop.
                if (++slot == m_sectionsWide) {
                    m_slots.push_back(slotList);
                    slotList.clear();
                    slot = 0;
                    ++page;
                }
                const double start = page == 1 ? m_firstTop + (addHeadings ? m_headingRowsH : 0) : m_laterTop;
                cur = Span{r, r, start + h};
            }
            slotList.push_back(cur);
            m_slots.push_back(slotList);
            // If all rows fit on one page, the count drops to the slots really filled: a grid that
            // needs two of four possible slots reports 2.
            if (m_slots.size() == 1) m_sectionsWide = int(m_slots.front().size());
            m_sectionsHigh = int(m_slots.size());
        }
    }

    // Pages down.
    if (ah < totalH + m_firstTop) {
        // With 14000 available, 1000 above the first page's rows, 500 above later ones and rows of
        // 300, the first page takes 43 rows and the next 45, so 100 rows need three pages.
        Span p{m_firstRow, m_firstRow - 1, m_firstTop};
        for (int r = m_firstRow; r <= m_lastRow; ++r) {
            const double h = m_rowH[r];
            if (h == 0 || p.size + h <= ah) {
                p.size += h;
                p.last = r;
            } else {
                m_pages.push_back(p);
                p = Span{r, r, m_laterTop + h};
            }
        }
        m_pages.push_back(p);
    } else {
        m_pages.push_back(Span{m_firstRow, m_lastRow, totalH + m_firstTop});
    }
    return true;
}

// m_sectionsHigh is above 0 just when more than one slot fits across, so an n-up request for a
// wide grid falls back to the plain sheets. After a refused count the result is 0.
int GridPrintEngine::pageCount() const
{
    if (m_nUp && m_sectionsHigh > 0) return m_sectionsHigh;
    return sheetsWide() * sheetsHigh();
}

// ------------------------------------------------------------ scale to fit

double GridPrintEngine::CalcScaleToFit(int wide, int high, bool recount)
{
    wide = qMax(1, wide);
    high = qMax(1, high);
    const double w = m_geo.printableWidth, h = m_geo.printableHeight;
    // The measures below are in twips whatever the current scale.
    const double fx = m_fx, fy = m_fy;
    m_fx = m_fy = 1;
    double hslack = kPad, vslack = kPad;
    // Columns are not split, so sheets end with unused room. The allowance is an average column
    // for each sheet, or the widest column if that is more: 20000 over 10 columns on 3 sheets
    // allows 6000 and plans 26000 / 3 = 8667 a sheet.
    if (wide > 1) hslack = qMax(m_visibleCols ? m_totalW / m_visibleCols * wide : 0.0, m_widest);
    if (high > 1) vslack = qMax(m_visibleRows ? m_totalH / m_visibleRows * high : 0.0, m_tallest);
    double top = m_firstTop + kPad;
    if (high > 1 && top < m_laterTop) top = m_laterTop + kPad;
    // The last factor turns the needed width into a whole page including its margins: 13500 needed
    // with 10800 of 12240 available gives 15300, a factor of 1.25, and availableWidth then returns
    // 13500.
    double vw = (m_totalW + hslack) / wide * (w / (w - (m_left + m_right)));
    double vh = ((m_totalH + vslack) / high + top) * (h / (h - (m_top + m_bottom)));
    // The factor is not less than 1, so a small grid is not enlarged.
    double kx = vw < w ? 1 : vw / w;
    double ky = vh < h ? 1 : vh / h;
    if (vw < w) vw = w;
    if (vh < h) vh = h;
    if (options.proportionalCompression && (kx != 1 || ky != 1)) {
        if (kx < ky) { vw *= ky; kx = vw / w; }
        else { vh *= kx; ky = vh / h; }
    }
    const double size = CalcFontFactor2(vw, vh, m_grid ? m_grid->font() : QFont());
    // Without recount this is a trial and the previous scale is put back. With it the factors must
    // be installed before CountPages, which reads them through availableWidth and availableHeight.
    if (recount) {
        m_fx = kx;
        m_fy = ky;
        m_bodyFontSize = size;
        CountPages();
    } else {
        m_fx = fx;
        m_fy = fy;
    }
    return size;
}

// Lowers the size in steps of 0.1 until the sample, enlarged by the page factors, fits its
// full-size extent: at a factor of 1.25, 10 points come down to about 8. The loop ends at 0.9 at
// the latest. A font set in pixels reports -1 points, which is returned unchanged.
double GridPrintEngine::CalcFontFactor2(double width, double height, const QFont& font)
{
    static const QString sample = QStringLiteral("AbcdefGhijklMnopQrtsUvwxYz1234567890");
    const double w0 = twips(sample, font, false), h0 = twips(sample, font, true);
    const double kx = width / m_geo.printableWidth, ky = height / m_geo.printableHeight;
    double size = font.pointSizeF();
    QFont f = font;
    while (size > 0.9) {
        f.setPointSizeF(size);
        if (twips(sample, f, false) * kx <= w0 && twips(sample, f, true) * ky <= h0) break;
        // Rounding to hundredths keeps the error of repeated subtraction from building up.
        size = std::round((size - 0.1) * 100) / 100;
    }
    return size;
}

void GridPrintEngine::resetScale()
{
    m_fx = m_fy = 1;
    m_bodyFontSize = 0;
    // FitAcross has overwritten the column table, so the grid's own widths must be measured again,
    // and the rows after them.
    if (m_narrowed) {
        m_narrowed = false;
        ColWidthSet();
        RowHeightSet();
    }
    CountPages();
}

std::vector<FitColumn> GridPrintEngine::fitColumns() const
{
    std::vector<FitColumn> out;
    if (!m_grid) return out;
    const int cols = int(m_colW.size()), rows = m_grid->rows();
    QFont body = m_grid->font(), heading = body;
    heading.setBold(true);
    const CharBounds bound = charBounds(heading);
    for (int c = 0; c < cols; ++c) {
        FitColumn f;
        f.width = m_colW[c];
        f.least = f.width;
        if (f.width > 0) {
            double least = 0;
            for (int r = 0; r < rows; ++r) {
                // Hidden rows are not printed, so their texts do not hold a column wide.
                if (r < int(m_rowH.size()) && m_rowH[r] <= 0) continue;
                const QString t = m_grid->text(r, c).trimmed();
                if (t.isEmpty() || mergedAcross(*m_grid, r) || isRule(t)) continue;
                const bool ascii = asciiOnly(t);
                // Nothing in a text this short can ask for more.
                if (ascii && t.size() * bound.text <= least) continue;
                const QFont& font = r == 0 ? heading : body;
                if (r >= m_grid->fixedRows() && isFigure(t)) {
                    least = qMax(least, twips(t, font, false));
                    continue;
                }
                // A word (a name's, an identifier) is never broken, but a
                // caption's word may be where a capital starts a part of it;
                // a long text wraps onto three lines at most.
                least = qMax(least, twips(t, font, false) / 3);
                // In a heading "CashFlow" counts as "Cash" and "Flow", so the column may shrink to
                // the wider of the two. Words in the body stay whole.
                static const QRegularExpression parts(QStringLiteral("(?<=[a-z])(?=[A-Z])"));
                for (const QString& word : t.split(u' ', Qt::SkipEmptyParts))
                    for (const QString& part : r < m_grid->fixedRows() ? word.split(parts) : QStringList{word})
                        if (!(ascii && part.size() * bound.text <= least))
                            least = qMax(least, twips(part, font, false));
            }
            // The least width includes the same pad and 30 twips that FitColumnsToData adds, and
            // it is capped at the present width, so it does not ask for a wider column.
            f.least = qMin(f.width, least + kPad + 30);
        }
        // Hidden columns are listed too, with width 0, so that positions match m_colW.
        out.push_back(f);
    }
    return out;
}

AcrossFit GridPrintEngine::FitAcross()
{
    // The fit must start from full size and the grid's own widths. The count in resetScale also
    // sets m_extraW, which is read below.
    resetScale();
    const double own = m_grid ? m_grid->font().pointSizeF() : 0;
    const AcrossFit d = fitAcross(fitColumns(), availableWidth() - m_extraW, own);
    if (d.widths.size() == m_colW.size() && d.widths != m_colW) {
        m_colW = d.widths;
        m_totalW = m_widest = 0;
        for (double w : m_colW) {
            m_totalW += w;
            m_widest = qMax(m_widest, w);
        }
        m_narrowed = true;
        // Just the rows are measured again, so that they grow for the narrower columns;
        // ColWidthSet would undo the new widths.
        RowHeightSet();
    }
    if (d.factor > 1 && m_grid) {
        m_fx = m_fy = d.factor;
        const double size = CalcFontFactor2(m_geo.printableWidth * d.factor, m_geo.printableHeight * d.factor,
                                            m_grid->font());
        // The type stops shrinking at the least readable size, or at the grid's own size if that
        // is smaller still.
        m_bodyFontSize = qMax(size, qMin(own, kLeastReadablePoints));
    }
    CountPages();
    return d;
}

// A trial with recount off, so the installed scale and pages stay as they are. Two points is the
// smallest type accepted here.
bool GridPrintEngine::ScaledFontReadable(int wide, int high)
{
    return CalcScaleToFit(wide, high, false) >= 2;
}

} // namespace printing
