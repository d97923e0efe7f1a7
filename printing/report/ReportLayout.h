#pragma once
// Lays a design's sections out on pages for its rows (first pass) and paints
// any page on any painter (second pass), so "Page %p of %P" knows the count
// and the preview, the printer and a PDF file show the same pages. A group
// that runs onto another page has its continued header (the document's
// number, the line captions) at the top of that page.

#include "printing/report/ReportData.h"
#include "printing/report/ReportDesign.h"

#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <vector>

class QPainter;

namespace printing::report {

// One printed section: which section, for which rows, where on its page.
struct Band {
    int section = 0;                          // index into design.sections
    std::vector<const DataRow*> path;         // the current row at each level down to the band's own
    double top = 0;                           // twips from the page's printable top
    double height = 0;
};

struct ReportPage {
    std::vector<Band> bands;
};

// A text as it is painted: the box it stands in (twips from the paper's
// corner), the text after fitting and the font it is painted in.
struct PlacedText {
    QRectF box;
    QString text;
    QFont font;
    int flags = 0;
    bool figure = false;
};

// A figure (a number, a date) a box must show whole.
bool isFigureText(const QString& text);
// Fits a one-line text to a box `width` twips wide: a figure shrinks its type
// down to half and, when still too wide, prints as "#"s as bills do; any
// other text ends with "~" where it is cut. Returns the text to paint.
QString fitToWidth(const QString& text, double width, bool figure, QFont& font);

class ReportLayout {
public:
    // Paper: A4 (portrait or landscape by the design).
    ReportLayout(const ReportDesign& design, const RowSet& data, const QDateTime& printedAt = QDateTime::currentDateTime());

    int pageCount() const { return int(m_pages.size()); }
    QSizeF paperTwips() const { return m_paper; }
    const ReportPage& page(int index) const { return m_pages.at(index); }

    // Paints page `index` (0-based) with `scale` device units per twip, the
    // paper's top-left corner at the painter's origin.
    void paintPage(QPainter& p, int index, double scale) const;
    // The texts page `index` paints, with their boxes (what paintPage draws).
    std::vector<PlacedText> placedTexts(int index) const;

    // The text a control prints in a band (labels expanded, fields formatted).
    QString controlText(const ReportControl& c, const Band& band, int pageIndex) const;
    // Every printed line as its fields' texts, left to right (export).
    QList<QStringList> lines() const;

private:
    // Where each control of a band stands: a control that grows (canGrow)
    // moves every control below it in its section down by as much.
    struct Placed {
        double shift = 0;                     // down from its design position
        double height = 0;                    // its design height, or what its wrapped text needs
    };
    std::vector<Placed> arrange(const Band& band, int pageIndex, double* height = nullptr) const;
    void walkPage(int index, QPainter* p, std::vector<PlacedText>* out) const;
    void build();
    // `keep`: room that must be left below the band on its page (a group
    // header is never left at a page's foot without a line under it).
    void place(int section, const std::vector<const DataRow*>& path, double keep = 0);
    double bandHeight(const ReportSection& s, const std::vector<const DataRow*>& path) const;
    void newPage();
    QVariant fieldValue(const ReportControl& c, const ReportSection& s, const std::vector<const DataRow*>& path) const;
    QVariant aggregate(const ReportControl& c, const ReportSection& s, const std::vector<const DataRow*>& path) const;

    const ReportDesign& m_design;
    const RowSet& m_data;
    QDateTime m_printedAt;
    QSizeF m_paper;
    double m_bodyTop = 0, m_bodyBottom = 0;   // printable area of the body on each page (twips from the top margin)
    std::vector<ReportPage> m_pages;
    double m_y = 0;
    int m_pageHeader = -1, m_pageFooter = -1;
    // The rows of the groups that are open at each level (a header placed, its
    // footer not yet): a new page repeats their continued headers.
    std::vector<std::vector<const DataRow*>> m_open;
};

} // namespace printing::report
