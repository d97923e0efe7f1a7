#pragma once
// A QAbstractItemModel presented as a printable grid: the heading rows (any
// merged heading rows the caller gives, then the model's horizontal header)
// become the fixed rows, the model's rows follow. Column widths are given in
// twips; a hidden column or one of width 0 is left out of the print.

#include "printing/GridSource.h"

#include <QList>
#include <QSet>
#include <QStringList>

class QAbstractItemModel;

namespace printing {

class ModelGrid : public GridSource {
public:
    explicit ModelGrid(const QAbstractItemModel* model);

    // Column widths in twips; columns without an entry get defaultWidth.
    void setColumnWidths(const QList<double>& twips) { m_widths = twips; }
    void setDefaultColumnWidth(double twips) { m_defaultWidth = twips; }
    void setHiddenColumns(const QSet<int>& columns) { m_hidden = columns; }
    // Heading rows printed above the model's own header; equal neighbouring
    // texts in them are merged across.
    void setMergedHeadingRows(const QList<QStringList>& rows) { m_headingRows = rows; }
    void setFixedColumns(int count) { m_fixedCols = count; }
    void setTwoSided(bool on) { m_twoSided = on; }
    void setFont(const QFont& font) { m_font = font; }
    void setRowHeight(double twips) { m_rowHeight = twips; }
    void setWordWrap(bool on) { m_wordWrap = on; }
    // A width in characters for the text pages, by column.
    void setColumnCharacters(int col, int chars) { m_chars[col] = chars; }

    int rows() const override;
    int cols() const override;
    int fixedRows() const override { return int(m_headingRows.size()) + 1; }
    int fixedCols() const override { return m_twoSided ? 0 : m_fixedCols; }
    bool twoSided() const override { return m_twoSided; }
    QString text(int row, int col) const override;
    double colWidth(int col) const override;
    double rowHeight(int row) const override { return m_rowHeight; }
    QVariant colData(int col) const override;
    QVariant rowData(int row) const override;
    int colAlignment(int col) const override;
    int fixedAlignment(int col) const override;
    int cellAlignment(int row, int col) const override;
    QFont font() const override { return m_font; }
    bool wordWrap() const override { return m_wordWrap; }
    int cellFontStyle(int row, int col) const override;
    int mergeCells() const override;
    bool mergeRow(int row) const override;
    QColor cellBackColor(int row, int col) const override;
    QColor cellForeColor(int row, int col) const override;

    // Maps a Qt alignment to the grid's code (AlignGeneral for none).
    static int gridAlignment(int qtAlignment);

private:
    int modelRow(int row) const { return row - fixedRows(); }
    const QAbstractItemModel* m_model;
    QList<double> m_widths;
    double m_defaultWidth = 1200;
    QSet<int> m_hidden;
    QList<QStringList> m_headingRows;
    QHash<int, int> m_chars;
    int m_fixedCols = 0;
    QFont m_font{QStringLiteral("Arial"), 8};
    double m_rowHeight = 255;
    bool m_wordWrap = false;
    bool m_twoSided = false;
};

} // namespace printing
