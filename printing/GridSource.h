#pragma once
// A read-only view of a report grid as the grid printers read it: texts,
// column widths and row heights in twips, alignment codes, fonts, colours,
// merge flags, fixed rows and columns and the row data. Any grid or model that
// wants to be printed presents itself through this interface.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace printing {

// Alignment codes of a column or cell, as the grids number them.
enum GridAlign {
    AlignLeftTop = 0, AlignLeftCentre = 1, AlignLeftBottom = 2,
    AlignCentreTop = 3, AlignCentreCentre = 4, AlignCentreBottom = 5,
    AlignRightTop = 6, AlignRightCentre = 7, AlignRightBottom = 8,
    AlignGeneral = 9,
};

// How the grid merges cells of equal text.
enum GridMerge { MergeNever = 0, MergeFree = 1, MergeRestrictRows = 2, MergeRestrictColumns = 3,
                 MergeRestrictAll = 4 };

class GridSource {
public:
    virtual ~GridSource() = default;

    virtual int rows() const = 0;
    virtual int cols() const = 0;
    virtual int fixedRows() const { return 1; }
    virtual int fixedCols() const { return 0; }
    // A statement of two sides set side by side (a profit and loss account, a
    // balance sheet): each half is read with its own names, so no column is
    // repeated on a later sheet and the grid is fitted to one sheet across.
    virtual bool twoSided() const { return false; }

    virtual QString text(int row, int col) const = 0;
    // Twips; 0 hides the column or row.
    virtual double colWidth(int col) const = 0;
    virtual double rowHeight(int row) const = 0;
    // A width in characters a filling window may give a column (text pages).
    virtual QVariant colData(int col) const { return {}; }
    virtual QVariant rowData(int row) const { return {}; }

    // GridAlign codes: the column's body alignment, its heading alignment and a
    // cell's own alignment (AlignGeneral when the cell has none).
    virtual int colAlignment(int col) const { return AlignGeneral; }
    virtual int fixedAlignment(int col) const { return AlignLeftCentre; }
    virtual int cellAlignment(int row, int col) const { return AlignGeneral; }

    virtual QFont font() const { return QFont(QStringLiteral("Arial"), 8); }
    virtual bool wordWrap() const { return false; }
    // Cell styles as bits: 1 bold, 2 italic, 4 underline.
    virtual int cellFontStyle(int row, int col) const { return 0; }

    virtual int mergeCells() const { return MergeNever; }
    virtual bool mergeRow(int row) const { return false; }
    virtual bool mergeCol(int col) const { return false; }

    // Colours; an invalid cell background means the grid's background.
    virtual QColor backColor() const { return Qt::white; }
    virtual QColor backColorFixed() const { return QColor(212, 208, 200); }
    virtual QColor foreColorFixed() const { return Qt::black; }
    virtual QColor gridColor() const { return QColor(192, 192, 192); }
    virtual QColor gridColorFixed() const { return Qt::black; }
    virtual QColor cellBackColor(int row, int col) const { return {}; }
    virtual QColor cellForeColor(int row, int col) const { return Qt::black; }

    // A cell's picture (null when none) and its alignment code (GridAlign).
    virtual QImage cellPicture(int row, int col) const { return {}; }
    virtual int cellPictureAlignment(int row, int col) const { return AlignLeftTop; }

    // The selection: current cell and the other corner.
    virtual int row() const { return fixedRows(); }
    virtual int col() const { return fixedCols(); }
    virtual int rowSel() const { return row(); }
    virtual int colSel() const { return col(); }
};

// The row data that marks a statement's own caption row (a ledger's "Date,
// Particulars, Debit ..." set in a row of its own under a blank heading row).
inline constexpr int kCaptionRowData = -100;

// That caption row of a grid whose heading row (row 0) is blank; 0 when it
// has none.
inline int captionRow(const GridSource& grid)
{
    for (int c = 0; c < grid.cols(); ++c)
        if (!grid.text(0, c).trimmed().isEmpty()) return 0;
    for (int r = 1; r < grid.rows(); ++r)
        if (grid.rowData(r).toInt() == kCaptionRowData) return r;
    return 0;
}

// The text a cell prints: the heading of a statement's spacer column (its
// format names it "SkipX") prints blank.
inline QString printedText(const GridSource& grid, int row, int col)
{
    const QString t = grid.text(row, col);
    return row < grid.fixedRows() && t.trimmed() == QLatin1String("SkipX") ? QString() : t;
}

// The row data that marks a statement's title row (a ledger's "Ledger <name>")
// where several statements print one below the other: a page that goes on
// with a statement names it again.
inline constexpr int kTitleRowData = -101;

// True when the grid holds statements one below the other.
inline bool hasStatementTitles(const GridSource& grid)
{
    for (int r = grid.fixedRows(); r < grid.rows(); ++r)
        if (grid.rowData(r).toInt() == kTitleRowData) return true;
    return false;
}

// The line that names a statement on a page going on with it: its title
// row's texts and "(continued)".
inline QString continuedText(const GridSource& grid, int titleRow)
{
    QStringList texts;
    for (int c = 0; c < grid.cols(); ++c)
        if (!grid.text(titleRow, c).trimmed().isEmpty()) texts << grid.text(titleRow, c).trimmed();
    return texts.join(u' ') + QStringLiteral(" (continued)");
}

// The line a page that starts at `row` begins with when it goes on with a
// statement. Empty when no title stands above the row, or the row is the
// title itself.
inline QString continuedTitle(const GridSource& grid, int row)
{
    for (int r = row; r >= grid.fixedRows(); --r)
        if (grid.rowData(r).toInt() == kTitleRowData) return r == row ? QString() : continuedText(grid, r);
    return {};
}

} // namespace printing
