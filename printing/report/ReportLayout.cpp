/*
 * Turns a report design and its rows into pages of bands, then draws those pages or reads them
 * out. The constructor runs build(), which walks the row tree and calls place() for one section at
 * a time; place() measures the band through arrange() and starts a new page when it does not fit.
 * Later, walkPage() calls arrange() again for the actual page and feeds either a painter or a list
 * of placed texts, while lines() reads the same bands as rows of text. Positions are in twips, and
 * bands hold pointers into the row set, so the design and the data must outlive the layout.
 */
#include "printing/report/ReportLayout.h"

#include "core/Dates.h"
#include "core/Numbers.h"
#include "printing/FitText.h"
#include "printing/report/ReportFormat.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

namespace printing::report {

namespace {
// A4 in twips, 1440 to the inch: 210 mm is about 8.27 inches, which gives 11906.
constexpr double kA4Short = 11906, kA4Long = 16838;

// The section kinds whose own level serves as the starting level for a control that names none;
// fieldValue() starts the other kinds at level 0.
bool isGroupOrDetail(SectionKind k)
{
    return k == SectionKind::GroupHeader || k == SectionKind::ContinuedHeader || k == SectionKind::GroupFooter ||
           k == SectionKind::Detail;
}

int textFlags(const ReportControl& c, bool wrap)
{
    int f = Qt::AlignTop;
    // Values of align other than 1 and 2 mean left.
    f |= c.align == 1 ? Qt::AlignRight : c.align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    f |= wrap ? Qt::TextWordWrap : Qt::TextSingleLine;
    return f;
}

QString printable(const QString& t)
{
    QString s = t;
    // The pair goes first: with the single '\r' replaced before it, "\r\n" would become two line
    // breaks.
    s.replace("\r\n", "\n");
    s.replace('\r', '\n');
    return s;
}

bool wraps(const ReportControl& c, const QString& text)
{
    // A text with a line break must wrap even in a box that cannot grow, because Qt's single-line
    // flag prints a break as a space.
    return c.canGrow || text.contains('\n');
}

// A label's text in lines no wider than its box, broken at blanks (after a
// comma where a whole entry of a list then goes on): never inside a word,
// so that a date "06/Apr/2025" or a bill number stays whole on its line.
QString wrappedLabel(const ReportControl& c, const QString& text, const QFont& font)
{
    if (c.kind != ControlKind::Label || !c.canGrow) return text;
    const QFontMetricsF fm(font);
    // One twip less than the box, so that a line that just fits here is not broken a second time
    // when it is drawn with word wrap.
    const double room = c.rect.width() - 1;
    QStringList out;
    // Each paragraph is broken on its own, so the breaks already in the text survive; one that
    // fits stays as it is.
    for (const QString& paragraph : text.split(u'\n')) {
        if (fm.horizontalAdvance(paragraph) <= room) out << paragraph;
        else out << wrapList<QString>(paragraph, room, [&](const QString& t) { return fm.horizontalAdvance(t); });
    }
    return out.join(u'\n');
}
} // namespace

ReportLayout::ReportLayout(const ReportDesign& design, const RowSet& data, const QDateTime& printedAt)
    : m_design(design), m_data(data), m_printedAt(printedAt)
{
    // The paper size must be known before build(), which derives the foot of the body from it.
    m_paper = design.landscape ? QSizeF(kA4Long, kA4Short) : QSizeF(kA4Short, kA4Long);
    build();
}

void ReportLayout::newPage()
{
    m_pages.emplace_back();
    m_y = 0;
    // build() places the page header of the first page itself, after the report headers, so only
    // later pages get it here.
    if (m_pageHeader >= 0 && m_pages.size() > 1) place(m_pageHeader, {});
    // Outer groups come first, so the continued headers stand in the same order as the group
    // headers did. A level without an open group has an empty path and is skipped.
    for (size_t level = 0; level < m_open.size(); ++level) {
        if (m_open[level].empty()) continue;
        for (int i = 0; i < m_design.sections.size(); ++i) {
            const auto& s = m_design.sections[i];
            if (s.kind == SectionKind::ContinuedHeader && s.level == int(level)) place(i, m_open[level]);
        }
    }
}

// Puts one section on the current page, or on a new one when it does not fit, and moves m_y below
// it. The band stores its own copy of the path, since the caller goes on changing its vector.
// Hidden sections and those without height leave no band.
void ReportLayout::place(int section, const std::vector<const DataRow*>& path, double keep)
{
    const ReportSection& s = m_design.sections.at(section);
    if (!s.visible) return;
    const double h = bandHeight(s, path);
    if (h <= 0) return;
    // The headers that open a page never start another one.
    const bool pageSection = s.kind == SectionKind::PageHeader || s.kind == SectionKind::ContinuedHeader;
    // With the body ending at 14000, m_y at 13500, a band of 300 and a keep of 250, the sum is
    // 14050 and the band goes to a new page. A band at the very top stays there however high it
    // is, since another page would offer no more room.
    if (!pageSection && m_y + h + keep > m_bodyBottom && m_y > 0) {
        // Only the page's headers so far: the band still goes on this page when it can never fit.
        bool onlyHeaders = true;
        for (const Band& b : m_pages.back().bands) {
            const SectionKind k = m_design.sections.at(b.section).kind;
            onlyHeaders = onlyHeaders && (k == SectionKind::PageHeader || k == SectionKind::ContinuedHeader);
        }
        if (!onlyHeaders) newPage();
    }
    m_pages.back().bands.push_back(Band{section, path, m_y, h});
    m_y += h;
}

void ReportLayout::build()
{
    // The height of the page footer is taken off the body before anything is placed. Only the
    // first page header and the first page footer of the design are used, and a hidden footer
    // takes no room.
    double footer = 0;
    for (int i = 0; i < m_design.sections.size(); ++i) {
        const auto& s = m_design.sections[i];
        if (s.kind == SectionKind::PageHeader && m_pageHeader < 0) m_pageHeader = i;
        if (s.kind == SectionKind::PageFooter && m_pageFooter < 0) {
            m_pageFooter = i;
            if (s.visible) footer = s.height;
        }
    }
    // For portrait paper with margins of 720 each and a footer of 400, the body ends at 16838 -
    // 720 - 720 - 400 = 14998. The floor of 1440, one inch, keeps a body to place bands in when
    // margins and footer use up the paper.
    m_bodyBottom = m_paper.height() - m_design.topMargin - m_design.bottomMargin - footer;
    if (m_bodyBottom < 1440) m_bodyBottom = 1440;

    m_pages.emplace_back();
    m_y = 0;
    // Report headers stand above the first page header, and only on the first page.
    for (int i = 0; i < m_design.sections.size(); ++i)
        if (m_design.sections[i].kind == SectionKind::ReportHeader) place(i, {});
    if (m_pageHeader >= 0) place(m_pageHeader, {});

    const int depth = m_design.depth();
    m_open.assign(size_t(depth), {});
    // A group header keeps a first line (of the smallest kind) with it on its page.
    double firstLine = 0;
    for (const auto& s : m_design.sections)
        if (s.kind == SectionKind::Detail && s.visible && s.height > 0)
            firstLine = firstLine > 0 ? qMin(firstLine, s.height) : s.height;
    std::vector<const DataRow*> path;
    // Goes through the rows depth first: a group row places its headers, walks its children and
    // places its footers, while a row at the deepest level places the detail sections. During the
    // walk, path holds one row for each level down to the current one.
    std::function<void(const RowSet&, int)> walk = [&](const RowSet& set, int level) {
        for (const DataRow& r : set.rows) {
            // Drops what the previous row of this level, or its children, left in the path.
            path.resize(level);
            path.push_back(&r);
            if (level < depth - 1) {
                for (int i = 0; i < m_design.sections.size(); ++i) {
                    const auto& s = m_design.sections[i];
                    if (s.kind == SectionKind::GroupHeader && s.level == level) place(i, path, firstLine);
                }
                // Set only after the header is placed. Were it set earlier, a header that itself
                // moves to a new page would get its continued header printed above it.
                m_open[size_t(level)] = path;
                // The first child set alone is walked for printing; a row without children goes
                // straight to its footers.
                if (!r.children.empty()) walk(r.children.front(), level + 1);
                // The walk below has left deeper rows in the path; the footer must see the path
                // its header saw.
                path.resize(level + 1);
                for (int i = 0; i < m_design.sections.size(); ++i) {
                    const auto& s = m_design.sections[i];
                    if (s.kind == SectionKind::GroupFooter && s.level == level) place(i, path);
                }
                // Cleared only after the footers, so that a footer that falls onto a new page
                // still gets the continued header above it.
                for (size_t l = size_t(level); l < m_open.size(); ++l) m_open[l].clear();
            } else {
                for (int i = 0; i < m_design.sections.size(); ++i)
                    if (m_design.sections[i].kind == SectionKind::Detail) place(i, path);
            }
        }
    };
    walk(m_data, 0);
    // No group is open any more, so a report footer that starts a new page has just the page
    // header above it. Its empty path makes fieldValue() read the first row of the data.
    path.clear();
    for (int i = 0; i < m_design.sections.size(); ++i)
        if (m_design.sections[i].kind == SectionKind::ReportFooter) place(i, {});
}

// Works out how far each control of a band moves down and how high it becomes. The result runs
// parallel to the section's controls, hidden ones included, so callers use the same index for
// both. First the texts of growing controls are measured, then the growth is carried down to the
// controls below; the band's total height goes to *height when asked for.
std::vector<ReportLayout::Placed> ReportLayout::arrange(const Band& band, int pageIndex, double* height) const
{
    const ReportSection& s = m_design.sections.at(band.section);
    const int n = int(s.controls.size());
    std::vector<Placed> out(static_cast<size_t>(n));
    std::vector<double> growth(static_cast<size_t>(n), 0.0);
    bool anyGrowth = false;
    for (int i = 0; i < n; ++i) {
        const ReportControl& c = s.controls[i];
        out[size_t(i)].height = c.rect.height();
        if (!c.visible || !c.canGrow) continue;
        // Function controls keep their design height even when canGrow is set.
        if (c.kind != ControlKind::Label && c.kind != ControlKind::Text) continue;
        // A closing line break (the company address ends with one) prints nothing.
        QString text = printable(controlText(c, band, pageIndex));
        while (text.endsWith(u'\n')) text.chop(1);
        if (text.isEmpty()) continue;
        text = wrappedLabel(c, text, c.font());
        const QFontMetricsF fm(c.font());
        // The height of 1e7 is practically no limit, so the result is what the wrapped text needs
        // at the box's width. A box becomes higher but never lower than designed.
        const QRectF r = fm.boundingRect(QRectF(0, 0, c.rect.width(), 1e7), textFlags(c, true), text);
        if (r.height() > c.rect.height()) {
            out[size_t(i)].height = r.height();
            growth[size_t(i)] = r.height() - c.rect.height();
            anyGrowth = true;
        }
    }
    double bottom = s.height, pushed = 0;
    if (anyGrowth) {
        // Top to bottom: each control moves down by the most that any grown
        // control above it (moved itself) grew.
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) order[size_t(i)] = i;
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return s.controls[a].rect.top() < s.controls[b].rect.top(); });
        for (size_t k = 0; k < order.size(); ++k) {
            const int i = order[k];
            const QRectF& ri = s.controls[i].rect;
            double shift = 0;
            // The order by top edge means that the shift of each control above is already final.
            // If A grows by 480, B below it moves 480; if B grows by 240 too, C below B moves 720.
            // The largest value counts, not the sum, so two grown controls side by side do not
            // push twice. Controls beside a grown one stay, and one twip of overlap still counts
            // as below.
            for (size_t j = 0; j < k; ++j) {
                const int above = order[j];
                const double grew = growth[size_t(above)] + out[size_t(above)].shift;
                if (grew > 0 && s.controls[above].visible && s.controls[above].rect.bottom() <= ri.top() + 1)
                    shift = qMax(shift, grew);
            }
            out[size_t(i)].shift = shift;
            if (s.controls[i].visible) pushed = qMax(pushed, shift);
        }
        // A grown control keeps the room the design leaves under it.
        for (int i = 0; i < n; ++i)
            if (s.controls[i].visible && growth[size_t(i)] > 0)
                bottom = qMax(bottom, qMax(s.height, s.controls[i].rect.bottom()) + out[size_t(i)].shift +
                                          growth[size_t(i)]);
    }
    // Without growth both terms equal s.height, and the band keeps its design height.
    if (height) *height = qMax(bottom, s.height + pushed);
    return out;
}

// The index is found from the address of s, so s must be the element inside m_design.sections,
// never a copy. The page index is 0 because the band has no page yet: place() needs the height to
// choose one.
double ReportLayout::bandHeight(const ReportSection& s, const std::vector<const DataRow*>& path) const
{
    double h = s.height;
    arrange(Band{int(&s - &m_design.sections[0]), path, 0, 0}, 0, &h);
    return h;
}

// Looks a field up along the path, starting at the control's level and going outwards before it
// tries deeper rows: with three rows and level 1 the order is 1, 0, 2. So a detail line can print
// a field of its document, and the nearest row wins when a name occurs at several levels. An
// unknown field gives an invalid value.
QVariant ReportLayout::fieldValue(const ReportControl& c, const ReportSection& s,
                                  const std::vector<const DataRow*>& path) const
{
    std::vector<const DataRow*> p = path;
    // Report and page sections have no path; they read the first top-level row, if there is one.
    if (p.empty() && !m_data.rows.empty()) p.push_back(&m_data.rows.front());
    if (p.empty()) return {};
    int level = c.level >= 0 ? c.level : (isGroupOrDetail(s.kind) ? s.level : 0);
    // A level beyond the path is brought back to its last row, which keeps the index valid.
    level = qBound(0, level, int(p.size()) - 1);
    for (int l = level; l >= 0; --l)
        if (p[l]->has(c.field)) return p[l]->value(c.field);
    for (int l = level + 1; l < int(p.size()); ++l)
        if (p[l]->has(c.field)) return p[l]->value(c.field);
    return {};
}

QVariant ReportLayout::aggregate(const ReportControl& c, const ReportSection& s,
                                 const std::vector<const DataRow*>& path) const
{
    // A group section sums over its own group's row; any other section, details included, sums
    // over the whole data, marked by scope -1.
    const bool grouped = (s.kind == SectionKind::GroupHeader || s.kind == SectionKind::ContinuedHeader ||
                          s.kind == SectionKind::GroupFooter) &&
                         int(path.size()) > s.level;
    const int scope = grouped ? s.level : -1;
    const int deepest = m_design.depth() - 1;
    std::vector<const DataRow*> rows;
    auto gather = [&](int level) {
        rows.clear();
        if (grouped) {
            const DataRow* top = path[scope];
            // The depth handed to collectRows() counts from the child sets of the group's row: for
            // scope 0 and level 2 it is 1.
            if (level == scope) rows.push_back(top);
            else
                for (const RowSet& cs : top->children) collectRows(cs, level - scope - 1, rows);
        } else {
            collectRows(m_data, level, rows);
        }
    };
    int level = c.level >= 0 ? c.level : deepest;
    gather(level);
    // A control without a level starts at the deepest rows and climbs until the first row found
    // has the field. A field of the document is thus added once per document, not once per line.
    // The climb stops at the group's own level, or at 0 for the whole data.
    if (c.level < 0)
        while (level > qMax(scope, 0) && !rows.empty() && !rows.front()->has(c.field)) gather(--level);
    double sum = 0, mn = 0, mx = 0;
    int n = 0;
    for (const DataRow* r : rows) {
        const QVariant v = r->value(c.field);
        // Empty values do not count: 10, null and 20 have an average of 15 and a count of 2.
        if (!v.isValid() || v.isNull()) continue;
        const double x = isNumeric(v) ? v.toDouble() : Numbers::Val(v.toString());
        if (n == 0) mn = mx = x;
        sum += x;
        mn = qMin(mn, x);
        mx = qMax(mx, x);
        ++n;
    }
    // With no values, a sum or a count is 0, but an average, minimum or maximum is an invalid
    // value, as there is nothing to show.
    switch (c.aggregate) {
    case Aggregate::Avg: return n ? QVariant(sum / n) : QVariant();
    case Aggregate::Count: return QVariant(double(n));
    case Aggregate::Min: return n ? QVariant(mn) : QVariant();
    case Aggregate::Max: return n ? QVariant(mx) : QVariant();
    default: return QVariant(sum);
    }
}

QString ReportLayout::controlText(const ReportControl& c, const Band& band, int pageIndex) const
{
    const ReportSection& s = m_design.sections.at(band.section);
    switch (c.kind) {
    case ControlKind::Label: {
        QString t = c.caption;
        if (t.contains('%')) {
            // "%{name}": the caption of another label (the heading the opener set).
            static const QRegularExpression other(QStringLiteral("%\\{([^}]+)\\}"));
            // Matches are taken from the untouched caption while t changes. This runs before the
            // marks below, so a "%p" inside the other label's caption is expanded as well. An
            // unknown name, or the label's own, leaves nothing.
            for (auto it = other.globalMatch(c.caption); it.hasNext();) {
                const auto m = it.next();
                const ReportControl* o = m_design.control(m.captured(1));
                t.replace(m.captured(0), o && o != &c ? o->caption.simplified() : QString());
            }
            // The replacement respects case, so "%p" and "%P" stay apart: the first of three pages
            // turns "Page %p of %P" into "Page 1 of 3".
            t.replace("%p", QString::number(pageIndex + 1));
            t.replace("%P", QString::number(pageCount()));
            t.replace("%T", m_printedAt.time().toString("hh:mm:ss"));
            t.replace("%D", Dates::format(m_printedAt.date(), kReportDate));
        }
        return t;
    }
    case ControlKind::Text: return formatValue(fieldValue(c, s, band.path), c.format);
    case ControlKind::Function: return formatValue(aggregate(c, s, band.path), c.format);
    default: return {};
    }
}

bool isFigureText(const QString& text)
{
    static const QRegularExpression number(R"(^[-+]?(\d[\d,]*)?(\.\d+)?%?( ?(Dr|Cr))?$)");
    static const QRegularExpression date(R"(^\d{1,2}[-/ ][A-Za-z]{3}[-/ ]\d{2,4}$|^\d{1,2}[-/]\d{1,2}[-/]\d{2,4}$)");
    const QString t = text.trimmed();
    // Every part of the number pattern is optional, so without this test an empty text or a bare
    // "Dr" would pass as a figure. "1,234.50 Cr" and "06/Apr/2025" do pass.
    if (t.isEmpty() || !t.contains(QRegularExpression("\\d"))) return false;
    return number.match(t).hasMatch() || date.match(t).hasMatch();
}

// The font is changed when the type had to shrink, so the caller must paint with the font it gets
// back. The order is: the text as it is, smaller type for figures and identifiers, "#" for
// figures, and a cut with "~" for the rest.
QString fitToWidth(const QString& text, double width, bool figure, QFont& font)
{
    QFontMetricsF fm(font);
    if (fm.horizontalAdvance(text) <= width) return text;
    // An identifier (a GSTIN, a bill number: one word with a digit) is never
    // cut either: its type shrinks as far as the box needs.
    static const QRegularExpression digit(QStringLiteral("\\d"));
    const QString trimmed = text.trimmed();
    const bool identifier = !figure && !trimmed.contains(u' ') && trimmed.contains(digit);
    if (figure || identifier) {
        // A figure of 200 pixels tries 199 down to 100, an identifier goes down to 1. A font set
        // in points reports a pixel size of -1, so the loop is skipped.
        const int pixels = font.pixelSize();
        const int least = identifier ? 1 : pixels / 2;
        for (int px = pixels - 1; pixels > 0 && px >= least; --px) {
            QFont f = font;
            f.setPixelSize(px);
            if (QFontMetricsF(f).horizontalAdvance(text) <= width) {
                font = f;
                return text;
            }
        }
        if (figure) {
            // Measured in the unshrunk font: a width of 1000 and a "#" of 110 give nine of them.
            // At least one is printed, however narrow the box.
            const double hash = fm.horizontalAdvance(QLatin1Char('#'));
            return QString(qMax(1, int(width / qMax(1.0, hash))), QLatin1Char('#'));
        }
    }
    // Room for the mark is counted while characters are dropped from the end; in a very narrow box
    // only "~" remains.
    const double mark = fm.horizontalAdvance(QLatin1Char('~'));
    int n = int(text.size());
    while (n > 0 && fm.horizontalAdvance(text.left(n)) + mark > width) --n;
    return text.left(n).trimmed() + QLatin1Char('~');
}

void ReportLayout::paintPage(QPainter& p, int index, double scale) const
{
    if (index < 0 || index >= pageCount()) return;
    p.save();
    // Scaling comes first, so that the margins and all that follows can be given in twips.
    p.scale(scale, scale);
    p.translate(m_design.leftMargin, m_design.topMargin);
    walkPage(index, &p, nullptr);
    p.restore();
}

std::vector<PlacedText> ReportLayout::placedTexts(int index) const
{
    std::vector<PlacedText> out;
    if (index >= 0 && index < pageCount()) walkPage(index, nullptr, &out);
    return out;
}

// Serves painting and text listing with one walk, so both get the same fitted texts; either
// pointer may be null. Lines, boxes and pictures need the painter and are skipped without it.
void ReportLayout::walkPage(int index, QPainter* p, std::vector<PlacedText>* out) const
{
    auto paintBand = [&](const Band& b, double top) {
        const ReportSection& s = m_design.sections.at(b.section);
        const std::vector<Placed> placed = arrange(b, index);
        for (int ci = 0; ci < s.controls.size(); ++ci) {
            const ReportControl& c = s.controls[ci];
            if (!c.visible) continue;
            const Placed& at = placed[size_t(ci)];
            QRectF r = c.rect.translated(0, top + at.shift);
            r.setHeight(at.height);
            switch (c.kind) {
            case ControlKind::Line: {
                if (!p) break;
                // A pen of width 0 would be drawn by Qt one device pixel wide at any scale, hence
                // at least one twip.
                QPen pen(Qt::black, qMax(1.0, c.lineWidth));
                p->setPen(pen);
                // A box up to 30 twips high is drawn as a level line at its top; a higher one runs
                // from its top left to its bottom right corner, which makes a narrow box an
                // upright line.
                p->drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top() + (r.height() > 30 ? r.height() : 0)));
                break;
            }
            case ControlKind::Box:
                if (!p) break;
                p->setPen(QPen(Qt::black, qMax(1.0, c.lineWidth)));
                p->setBrush(Qt::NoBrush);
                p->drawRect(r);
                break;
            case ControlKind::Image: {
                if (!p || c.picturePath.isEmpty()) break;
                const QImage img(c.picturePath);
                if (img.isNull()) break;
                // Clipped at the control's box, drawn from its top-left corner at 96 pixels an inch.
                const QSizeF natural(img.width() * 15.0, img.height() * 15.0);
                p->save();
                p->setClipRect(r);
                p->drawImage(QRectF(r.topLeft(), natural), img);
                p->restore();
                break;
            }
            default: {
                QString text = printable(controlText(c, b, index));
                if (text.isEmpty()) break;
                bool wrap = wraps(c, text);
                // What the band leaves from the control's moved top to its foot, and at least the
                // control's own height: a band of 900 with the control at 300 gives 600.
                const double room = qMax(r.height(), b.height - c.rect.top() - at.shift);
                if (wrap) r.setHeight(room);
                QFont f = c.font();
                // The condition is read from the band's innermost row and compared as text. It is
                // settled before the fitting below, as bold type is wider.
                if (!c.boldIfField.isEmpty() && !b.path.empty() &&
                    b.path.back()->value(c.boldIfField).toString() == c.boldIfValue)
                    f.setBold(true);
                // A one-line text never runs out of its box unseen: a figure
                // shrinks (or prints "#"); a name too long for its line goes
                // on to the next where the band has room for it whole, else
                // it ends with a mark.
                const bool figure = c.kind != ControlKind::Label && isFigureText(text);
                if (!wrap && !figure && QFontMetricsF(f).horizontalAdvance(text) > r.width()) {
                    const QRectF need = QFontMetricsF(f).boundingRect(QRectF(0, 0, r.width(), 1e7),
                                                                      textFlags(c, true), text);
                    // The width is tested too because word wrap cannot break a single long word;
                    // such a text goes on to fitToWidth(). Half a twip allows for rounding.
                    if (need.height() <= room + 0.5 && need.width() <= r.width() + 0.5) {
                        wrap = true;
                        r.setHeight(room);
                    }
                }
                if (!wrap) text = fitToWidth(text, r.width(), figure, f);
                else text = wrappedLabel(c, text, f);
                // The painter has been moved by the margins, but these boxes are measured from the
                // paper's corner, so the margins are added here.
                if (out)
                    out->push_back(PlacedText{r.translated(m_design.leftMargin, m_design.topMargin), text, f,
                                              textFlags(c, wrap), figure});
                if (p) {
                    p->setFont(f);
                    p->setPen(Qt::black);
                    p->drawText(r, textFlags(c, wrap), text);
                }
            }
            }
        }
    };
    for (const Band& b : m_pages[index].bands) paintBand(b, b.top);
    // The page footer is not among the page's bands. It is made up here with its design height,
    // directly below the body, where build() kept room for it.
    if (m_pageFooter >= 0 && m_design.sections[m_pageFooter].visible)
        paintBand(Band{m_pageFooter, {}, 0, m_design.sections[m_pageFooter].height}, m_bodyBottom);
}

// Gives the full texts from controlText(), before any shrinking or cutting for the page. Page
// footers do not appear, as they are not stored as bands.
QList<QStringList> ReportLayout::lines() const
{
    QList<QStringList> out;
    for (int pi = 0; pi < pageCount(); ++pi) {
        for (const Band& b : m_pages[pi].bands) {
            const ReportSection& s = m_design.sections.at(b.section);
            if (s.kind == SectionKind::PageHeader && pi > 0) continue;   // captions once
            if (s.kind == SectionKind::ContinuedHeader) continue;
            std::vector<const ReportControl*> cs;
            for (const ReportControl& c : s.controls)
                if (c.visible && (c.kind == ControlKind::Label || c.kind == ControlKind::Text ||
                                  c.kind == ControlKind::Function))
                    cs.push_back(&c);
            // One row per line of the band: controls whose tops lie within 120 twips share a row.
            std::stable_sort(cs.begin(), cs.end(), [](auto* a, auto* b) {
                return a->rect.top() < b->rect.top() || (a->rect.top() == b->rect.top() && a->rect.left() < b->rect.left());
            });
            std::vector<std::vector<const ReportControl*>> rows;
            for (auto* c : cs) {
                // The distance is taken from the first control of the row, not from the previous
                // one: tops at 0, 100 and 130 give two rows, the second starting at 130.
                if (rows.empty() || c->rect.top() - rows.back().front()->rect.top() > 120) rows.emplace_back();
                rows.back().push_back(c);
            }
            for (auto& row : rows) {
                // Tops within a row may differ a little, so the order by top does not yet run from
                // left to right.
                std::stable_sort(row.begin(), row.end(), [](auto* a, auto* b) { return a->rect.left() < b->rect.left(); });
                QStringList texts;
                bool any = false;
                for (auto* c : row) {
                    QString t = controlText(*c, b, pi).replace("\r\n", " ");
                    any = any || !t.trimmed().isEmpty();
                    texts << t;
                }
                // An empty text keeps its place so that the columns stay aligned; a row is left
                // out only when all its texts are blank.
                if (any) out << texts;
            }
        }
    }
    return out;
}

} // namespace printing::report
