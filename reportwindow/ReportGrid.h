#pragma once
// The report window's grid as a table model: rows and columns counted from 0,
// row 0 the heading row, each cell a text with its font and colour, each row
// with a 32-bit row data value and a height (-1 default, 0 hidden), each
// column with a width in twips. Statements write into it like into a flex
// grid; the window shows it in a QTableView (row 0 as the horizontal header).

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QVector>

namespace reportwindow {

struct GridCell {
    QString text;
    bool bold = false, italic = false, underline = false;
    double fontSize = 0;       // 0: the grid's font
    QString fontName;          // empty: the grid's font
    QColor back;               // invalid: none
    QColor fore;               // invalid: none
};

// A row keeps only its texts until one of its cells gets a style (most
// rows of a large report never do); from then on it keeps whole cells.
// The texts are filled in when the first one is set. A plain row may also
// keep one background colour for some of its first 64 columns (the shading
// of every other row of a large report): `band` for the columns of
// `bandColumns`. Rows move as plain memory when the grid grows.
struct GridRowRec {
    QVector<QString> texts;     // plain row: empty, or one text per column
    QVector<GridCell> cells;    // styled row: one cell per column, texts empty
    QColor band;                // plain row: the background of the columns in bandColumns
    quint64 bandColumns = 0;
    qint32 data = 0;
    int height = -1;
    bool styled() const { return !cells.isEmpty(); }
    bool banded(int col) const { return col < 64 && (bandColumns >> col & 1u); }
};

class ReportGrid : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportGrid(QObject* parent = nullptr);

    int rows() const { return int(m_rows.size()); }
    int cols() const { return m_cols; }
    int lastRow() const { return rows() - 1; }
    // Sets the row count: new rows are empty; rows beyond are dropped.
    void setRows(int n);
    void setCols(int n);
    // Appends an empty row and returns its number (the new last row).
    int addRow();
    void removeRow(int row);
    // Empties the grid to the heading row and `dataRows` empty rows, forgetting
    // texts, styles, row data and heights (widths and columns stay).
    void reset(int dataRows = 1);

    QString text(int row, int col) const;
    void setText(int row, int col, const QString& text);
    GridCell cell(int row, int col) const;
    GridCell* cellRef(int row, int col);   // nullptr outside the grid
    void setBold(int row, int col, bool on = true);
    void setItalic(int row, int col, bool on = true);
    void setUnderline(int row, int col, bool on = true);
    void setFontSize(int row, int col, double size);
    void setBack(int row, int col, const QColor& c);

    qint32 rowData(int row) const;
    void setRowData(int row, qint32 value);
    int rowHeight(int row) const;          // -1: default height; 0: hidden
    void setRowHeight(int row, int twips);
    bool isRowHidden(int row) const { return rowHeight(row) >= 0 && rowHeight(row) <= 10; }

    double colWidth(int col) const;        // twips; -1 default
    void setColWidth(int col, double twips);
    QVector<double> colWidths() const { return m_widths; }
    // Width of the whole grid in twips: the base of widths given as shares.
    double width() const { return m_width; }
    void setWidth(double twips) { m_width = twips; }
    // Sets a column to a share of the grid's width, rounded to whole twips.
    void setColShare(int col, double share);

    // "<Particulars|>Debit|..." : heading texts of row 0 and each column's
    // alignment (< left, > right, ^ centre); sets the column count to at least
    // the number of fields.
    void setFormatString(const QString& format);
    Qt::Alignment colAlignment(int col) const;

    bool wordWrap = false;
    // Equal neighbouring cells of column 0 show as one cell (the value once).
    bool mergeColumn0 = false;
    QColor gridLineColor;                  // invalid: the view's own
    // The data row the view shows first when the report is shown (0: the
    // view stays where it is). Removing a row above it keeps it on its row.
    int topRow = 0;

    // Model view: row 0 is the horizontal header, data rows 1.. are model rows 0..
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    // Notifies the views after a statement drew the grid cell by cell.
    void refreshViews();

signals:
    void layoutApplied();                  // widths or heights changed: views re-apply them

private:
    using RowRec = GridRowRec;
    GridCell& styledCell(RowRec& r, int col);
    QVector<RowRec> m_rows;
    int m_cols = 0;
    QVector<double> m_widths;
    QVector<Qt::Alignment> m_align;
    double m_width = 15000;
    bool m_batch = false;
};

} // namespace reportwindow

Q_DECLARE_TYPEINFO(reportwindow::GridRowRec, Q_RELOCATABLE_TYPE);
