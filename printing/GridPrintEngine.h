#pragma once
// The grid print engine: measures a grid and the page, cuts the grid into
// sections across and pages down (or n-up slots), scales it to fit a number
// of sheets, and draws the pages on any page target (preview, printer, PDF,
// the tests' recording device). Lengths are twips, or the virtual units of
// scale-to-fit; they become device units once, in the painter's transform.

#include "printing/GridFit.h"
#include "printing/GridPrintOptions.h"
#include "printing/GridSource.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QFontMetricsF>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QPainter;
class QPaintDevice;

namespace printing {

class PageTarget;

// The paper and the printable area in twips.
struct PageGeometry {
    double paperWidth = 12240, paperHeight = 15840;
    double printableWidth = 12240, printableHeight = 15840;
    double marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;   // unprintable
    int orientation = 1;   // 1 portrait, 2 landscape
    // From a page layout: the full rect against the paint rect gives the margins.
    static PageGeometry fromLayout(const QPageLayout& layout);
};

class GridPrintEngine {
public:
    struct Span { int first = 0, last = -1; double size = 0; };

    GridPrintEngine();
    GridPrintOptions options;

    void setGrid(const GridSource* grid) { m_grid = grid; }
    const GridSource* grid() const { return m_grid; }
    // The device text is measured on (a printer); nullptr: a 1440-dpi image.
    void setMeasureDevice(const QPaintDevice* device);
    void setGeometry(const PageGeometry& g);
    const PageGeometry& geometry() const { return m_geo; }
    // Messages of the limits check are shown only while the dialog is visible.
    void setInteractive(bool on) { m_interactive = on; }

    // Margins: the caller's (options, portrait) or the printer's.
    void setupMargins();
    void GetPrinterMargins();
    void setUserMargins(double top, double bottom, double left, double right);
    void setDefaultMargins();
    double marginTop() const { return m_top; }
    double marginBottom() const { return m_bottom; }
    double marginLeft() const { return m_left; }
    double marginRight() const { return m_right; }
    bool marginsSet() const { return m_marginsSet; }

    // Column widths and row heights from the grid (start of a run, "&All").
    void measure() { ColWidthSet(); RowHeightSet(); }
    // Pagination. False when the limits check refused the grid (no sheets).
    bool CountPages();
    void setSelectionPrinting(bool on) { m_selection = on; }
    void setNUp(bool on) { m_nUp = on; }
    bool nUp() const { return m_nUp; }
    void setPageList(const QList<int>& pages) { m_pageList = pages; }
    const QList<int>& pageList() const { return m_pageList; }
    int sheetsWide() const { return int(m_sections.size()); }
    int sheetsHigh() const { return int(m_pages.size()); }
    int RequestSectionsWide() const { return m_sectionsWide; }
    int RequestSectionsHigh() const { return m_sectionsHigh; }
    const std::vector<Span>& sections() const { return m_sections; }
    const std::vector<Span>& pages() const { return m_pages; }
    double availableWidth() const;
    double availableHeight() const;
    double colWidthTable(int c) const { return c < int(m_colW.size()) ? m_colW[c] : 0; }
    double firstTopBlock() const { return m_firstTop; }
    double laterTopBlock() const { return m_laterTop; }

    // Scale to fit onto sheetsWide x sheetsHigh sheets: the body font size;
    // with recount the scaled page is installed and the grid paginated again.
    double CalcScaleToFit(int sheetsWide, int sheetsHigh, bool recount);
    double CalcFontFactor2(double width, double height, const QFont& font);
    bool ScaledFontReadable(int sheetsWide, int sheetsHigh);
    bool scaled() const { return m_fx != 1 || m_fy != 1; }
    // Fits the grid to one sheet across as fitAcross decides (text columns
    // narrowed, their rows grown for the wrapped lines, then the type shrunk
    // alike across and down) and paginates again; a grid that cannot be read
    // on one sheet goes across sheets at the least readable type.
    AcrossFit FitAcross();
    // The visible columns as fitAcross reads them.
    std::vector<FitColumn> fitColumns() const;
    // Back to full size (twips, the grid's own widths) and paginated again.
    void resetScale();
    double bodyFontSize() const { return m_bodyFontSize; }

    // The pages to print in this run (n-up pages, or sheets wide x high).
    int pageCount() const;
    // Draws the run's pages on `target`: pages outside the page list are
    // skipped. A failure aborts the target and is returned in `error`.
    using Progress = std::function<void(int page, int total)>;
    bool render(PageTarget& target, QString* error, const Progress& progress = {});
    int PrintProgress() const { return m_progress; }

    // Text fitting of one cell (exposed for tests).
    struct CellLayout {
        double height = 0, width = 0, textHeight = 0, textWidth = 0, carried = 0;
        QString text, source;
        QStringList lines;
        double pointSize = 0;   // a figure's smaller type, 0: the cell's own
        bool runsOn = false;    // a merged text that goes on in the next section
    };
    // A figure (a number or a date): printed whole or as "#"s, never cut.
    static bool isFigure(const QString& text);
    // A text that rules a line across its cell: underscores, equals or minus signs.
    static bool isRule(const QString& text);
    void TruncateAndWrapC(CellLayout& l, const QFont& font) const;
    int GetCellAlignment(int row, int col) const;
    void ReadColAlignments();

    // A heading line broken at blanks into lines no wider than `width` (current units).
    QStringList wrapHeading(const QString& text, const QFont& font, double width) const;
    // Text size in the current units for a font of the given point size.
    double textWidth(const QString& text, const QFont& font) const;
    double textHeight(const QString& text, const QFont& font) const;

private:
    friend class GridPageDrawer;
    void ColWidthSet();
    void RowHeightSet();
    // Widens the columns to the widest figure (and word) they print, texts up
    // to a limit; rows grow for the texts that then wrap.
    void FitColumnsToData();
    void FitRowsToData();
    // Widest advance of a character of ASCII text and of a figure, in twips: a
    // text shorter than its column by these bounds is not measured.
    struct CharBounds { double text = 0, figure = 0; };
    CharBounds charBounds(const QFont& font) const;
    void ReadHeadings();
    // The type of the line that names a continued statement.
    QFont continuedFont() const;
    // The type a cell prints in: `base` with the cell's own style (bold,
    // italic, underline) where the print shows cell styles. Texts are
    // measured and wrapped in it, so that a bold name stays in its cell.
    QFont cellFont(QFont base, int row, int col) const;
    void PageNumberSpace();
    void RowCaptionWidth();
    bool CheckPrintLimits();
    double twips(const QString& text, const QFont& font, bool height) const;
    // Metrics of a font on the measuring device, kept for the run.
    const QFontMetricsF& metrics(const QFont& font) const;
    mutable std::unordered_map<std::string, std::unique_ptr<QFontMetricsF>> m_metrics;

    const GridSource* m_grid = nullptr;
    const QPaintDevice* m_device = nullptr;
    PageGeometry m_geo;
    bool m_interactive = false;
    // Margins.
    double m_top = 0, m_bottom = 0, m_left = 0, m_right = 0, m_printerLeft = 0;
    int m_marginOrientation = 0;
    bool m_marginsSet = false;
    // Tables.
    std::vector<double> m_colW, m_rowH;
    double m_totalW = 0, m_totalH = 0, m_widest = 0, m_tallest = 0;
    int m_visibleCols = 0, m_visibleRows = 0;
    // Headings layout.
    double m_topReserve = 0, m_bottomReserve = 0;
    double m_firstTop = 0, m_headingRowsH = 0, m_laterTop = 0, m_laterTitle = 0, m_titleWidth = 0;
    // Statements one below the other: the line above a later page's headings
    // that names the statement the page goes on with.
    double m_continuedH = 0;
    int m_headingRows = 0;
    bool m_headingsApart = false;
    double m_captionW = 0, m_extraW = 0;
    // Range and result.
    int m_firstRow = 0, m_lastRow = -1, m_firstCol = 0, m_lastCol = -1;
    double m_rangeW = 0;
    bool m_selection = false, m_nUp = false;
    std::vector<Span> m_sections, m_pages;
    std::vector<std::vector<Span>> m_slots;   // n-up pages of slots
    int m_sectionsWide = 0, m_sectionsHigh = 0;
    QList<int> m_pageList;
    // Scale: units per twip across and down; body font size in points.
    double m_fx = 1, m_fy = 1, m_bodyFontSize = 0;
    bool m_narrowed = false;
    std::vector<int> m_colAlign;
    int m_progress = 0;
};

} // namespace printing
